#pragma once

#include "ui/CommandDispatch.h"

#include <QObject>
#include <QString>

#include <vector>

class QMainWindow;
class QWidget;

// The base of the application's windows. Each is made once at start-up from the Qt Designer
// file of its window name and lives until quit: closing only hides it. The .ui files are
// compiled in with AUTOUIC (resources/ui/<WindowName>.ui becomes Ui::<WindowName>, set up by
// the derived class on `window`), so a window cannot be missing at run time.
//
// Controls that the code looks up carry their control ID in the .ui as two dynamic
// properties: "controlSignature" (the four characters, a string) and "controlNumber" (an int).
//
// Commands reach a window through handleCommand, asked before the application's handler
// whenever the window is the active one (CommandDispatch.h). Main thread only.
class MyCarbonWindow : public QObject, public CommandHandler {
    Q_OBJECT

public:
    ~MyCarbonWindow() override;
    MyCarbonWindow(const MyCarbonWindow&) = delete;
    MyCarbonWindow& operator=(const MyCarbonWindow&) = delete;

    // The window object owning a top-level widget, or null.
    static MyCarbonWindow* fromWidget(const QWidget* widget);

    QMainWindow* widget() const { return window; }
    const QString& windowName() const { return m_windowName; }

    bool isVisible() const;

    // The control in this window with the control ID (signature, id), or null.
    QWidget* myGetControlByID(quint32 signature, qint32 id) const;
    QWidget* myGetControlByID(const char (&signature)[5], qint32 id) const;
    // The number part of a control's control ID, or 0 when it has none.
    static qint32 myGetControlID(const QWidget* control);

    // Edit and file hooks; the flags answer the queries.
    virtual bool copyAllowed() { return copyAllowedFlag; }
    virtual bool pasteAllowed() { return pasteAllowedFlag; }
    virtual bool cutClearAllowed() { return cutClearAllowedFlag; }
    virtual bool selectAllAllowed() { return selectAllAllowedFlag; }
    virtual bool undoAllowed() { return undoAllowedFlag; }
    virtual bool redoAllowed() { return redoAllowedFlag; }
    virtual void doCopy() {}
    virtual void doCut() {}
    virtual void doPaste() {}
    virtual void doClear() {}
    virtual void doSelectAll() {}
    virtual void doUndo() {}
    virtual void doRedo() {}
    virtual bool canDoOpen() { return canDoOpenFlag; }
    virtual bool canDoSave() { return canDoSaveFlag; }
    virtual bool canDoSaveAs() { return canDoSaveAsFlag; }
    virtual void doOpenPrompt() {}
    virtual void doSave() {}
    virtual void doSaveAsPrompt() {}

    // Brings the window to the front and makes it active, showing it if it was hidden.
    virtual void show();
    virtual void hide();
    // The close box and the close command: hides (through the virtual hide), then tells
    // closedByUser.
    virtual void close();

    // The window's own commands; the base handles none. The close command needs no handler:
    // it closes whichever window is active.
    bool handleCommand(CommandID id) override;

signals:
    // The user closed the window (close box, close command); it is hidden now.
    void closedByUser();

protected:
    explicit MyCarbonWindow(const QString& windowName);

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape closes the window, as it does a dialog (the about and help windows).
    void closeOnEscape();

    QMainWindow* window = nullptr;  // owned
    bool copyAllowedFlag = false;
    bool pasteAllowedFlag = false;
    bool cutClearAllowedFlag = false;
    bool selectAllAllowedFlag = false;
    bool undoAllowedFlag = false;
    bool redoAllowedFlag = false;
    bool canDoOpenFlag = false;
    bool canDoSaveFlag = false;
    bool canDoSaveAsFlag = false;

private:
    QString m_windowName;
    static std::vector<MyCarbonWindow*> MyCarbonWindow_List;  // in order of creation
};
