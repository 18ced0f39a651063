#pragma once

class QFileDialog;
class QWidget;

// How the application's dialogs look, the same in each: no icons on their buttons, a title
// that is not cut, and file lists whose columns show whole. Main thread only.

// Dialog buttons carry text only, whatever the desktop's theme would add (a tick on OK, a
// cross on Cancel, on some buttons and not others). Installs a style of our own over the
// application's style; once a QApplication exists, before any dialog is made.
void useDialogButtonsWithoutIcons();

// Makes the dialog at least wide enough for its whole title, the application's name after it,
// beside a window manager's buttons.
void makeRoomForTitle(QWidget* dialog);

// Sizes one of our (non-native) file dialogs so that the details list's columns, size, kind
// and date, show whole, the name taking what is left.
void fitFileDialog(QFileDialog* dialog);
