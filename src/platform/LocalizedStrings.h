#pragma once

#include <QString>

// The string tables. Every text shown to the user is looked up by table and key; the key is the
// default text, so a missing translation shows the key itself.
inline constexpr char MISC_STRINGS_FILE[] = "Misc";
inline constexpr char ERRORS_STRINGS_FILE[] = "Errors";

// Keys of the "Misc" table.
inline constexpr char ENVIRONMENT_SOUND_GROUP_NAME_KEY[] = "Environment Sound Group Name";
inline constexpr char NO_PICTURE_FILE_SELECTED_KEY[] = "No Picture File Selected";
inline constexpr char UNTITLED_SAVEAS_FILENAME_KEY[] = "Untitled SaveAs Filename";
inline constexpr char WORLD_INFO_KEY[] = "World Info";
inline constexpr char UNTITLED_WORLD_INFO_KEY[] = "Untitled World Info";
inline constexpr char SELECT_PICTURE_FILE_PROMPT_KEY[] = "Select a picture file to represent this world";
inline constexpr char SELECT_LOOPING_SOUND_FILES_PROMPT_KEY[] = "Select Looping Sound Files";
inline constexpr char SELECT_ENVIRONMENT_SOUND_FILES_PROMPT_KEY[] = "Select Environment Sound Files";
inline constexpr char HELP_PAGE_CREATING_A_WORLD_KEY[] = "CreatingAWorld.html";

// Keys of the "Errors" table.
inline constexpr char UNKNOWN_ERROR_OPENING_WORLD[] = "Error Opening World";
inline constexpr char UNKNOWN_ERROR_SAVING_WORLD[] = "Error Saving World";

// The text of a key in a table, in the user's language (English is compiled in).
// Needs a QCoreApplication; without one the key itself is returned.
QString localizedString(const char* table, const char* key);

// Installs the program's translations for the system locale (LANGUAGE, LC_ALL, LC_MESSAGES,
// LANG), and Qt's own for its standard dialogs and buttons. Once there is an application
// object; later calls do nothing.
void installTranslations();

namespace localized {
// QCoreApplication::translate, also where there is no application object (the command-line
// client runs without one). lupdate reads calls to it like Qt's own.
QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr, int n = -1);
}  // namespace localized
