#pragma once

#include <QtGlobal>

class QAction;
class QObject;
class QString;

// A command is named by a four-character code ('open', 'WEDT'), the value the menus, the
// buttons and the tray menu carry in their QActions.
using CommandID = quint32;

constexpr CommandID fourCharCode(const char (&code)[5])
{
    return (CommandID(quint8(code[0])) << 24) | (CommandID(quint8(code[1])) << 16)
        | (CommandID(quint8(code[2])) << 8) | CommandID(quint8(code[3]));
}

namespace command {
inline constexpr CommandID kNew = fourCharCode("new ");
inline constexpr CommandID kOpen = fourCharCode("open");
inline constexpr CommandID kSave = fourCharCode("save");
inline constexpr CommandID kSaveAs = fourCharCode("svas");
inline constexpr CommandID kQuit = fourCharCode("quit");
inline constexpr CommandID kAbout = fourCharCode("abou");
inline constexpr CommandID kWorldInfo = fourCharCode("INFO");
inline constexpr CommandID kWorldEditor = fourCharCode("WEDT");
inline constexpr CommandID kVolumeUp = fourCharCode("VOL+");
inline constexpr CommandID kVolumeDown = fourCharCode("VOL-");
inline constexpr CommandID kVolume0 = fourCharCode("VOL0");  // the eight levels follow in order
inline constexpr CommandID kClose = fourCharCode("clos");
inline constexpr CommandID kUndo = fourCharCode("undo");
inline constexpr CommandID kRedo = fourCharCode("redo");
inline constexpr CommandID kCut = fourCharCode("cut ");
inline constexpr CommandID kCopy = fourCharCode("copy");
inline constexpr CommandID kPaste = fourCharCode("past");
inline constexpr CommandID kClear = fourCharCode("clea");
inline constexpr CommandID kSelectAll = fourCharCode("sall");
inline constexpr CommandID kToggleInfo = fourCharCode("TINF");
inline constexpr CommandID kExportAudio = fourCharCode("EXPA");
inline constexpr CommandID kShareWorld = fourCharCode("SHAR");  // Share World as File
inline constexpr CommandID kPreferences = fourCharCode("PREF");
inline constexpr CommandID kPlayPause = fourCharCode("PLAY");
inline constexpr CommandID kPause = fourCharCode("PAUS");  // the Pause key: pauses, never plays
inline constexpr CommandID kLiveView = fourCharCode("LIVE");  // the live view's own window
inline constexpr CommandID kHelp = fourCharCode("HELP");   // "Creating a World" in the help window

// 'VOL0' to 'VOL7'.
constexpr CommandID volumeLevel(int level) { return kVolume0 + CommandID(level); }
}  // namespace command

// The command ID an action carries (0 for none), and an action that carries one.
CommandID commandIDOf(const QAction* action);
void setCommandID(QAction* action, CommandID id);
QString commandIDText(CommandID id);  // "open"
