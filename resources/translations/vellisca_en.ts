<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>AboutWindow</name>
    <message>
        <source>About Vellisca</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The version of Vellisca that runs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write to us</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opens your mail program with a message to the makers of Vellisca</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Home page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opens the home page of Vellisca in your web browser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AlertTexts</name>
    <message>
        <source>its data.plist is not a readable world description.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is damaged. Open a copy of the world saved earlier, if there is one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a file it needs cannot be found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If the world is on a disk that is not mounted, mount the disk and open the world again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its data.plist is larger than a world description can be (%1 MB).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is not one Vellisca wrote. Open a copy of the world saved earlier, if there is one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>you are not allowed to read it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ask the owner of the world to let you read it, or open a copy of it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the disk could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check the disk, then open the world again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a world package.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A world is a folder whose name ends in “.vellisca”. Choose such a folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its data.plist is not a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a copy of the world saved earlier, if there is one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is not enough memory.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close other programs, then open the world again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its name cannot be used on this system.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename the world&apos;s folder, then open it again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The disk is full.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Free some space and save again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The disk or the folder of the world is read-only.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the world in another place with Save As.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You are not allowed to write in the folder of the world.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The disk could not be written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check the disk and save again, or save the world in another place with Save As.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder to save in, or a file of the world, cannot be found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check that the disk is mounted and save again, or save the world in another place with Save As.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An item of that name is already there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save again under another name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The name cannot be used on this system.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An item in the way is in use.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close what uses it and save again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The world&apos;s description would be larger than a world can hold (%1 MB).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shorten the world&apos;s description and save again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough memory.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close other programs and save again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>something unexpected went wrong.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try again. If it keeps failing, please report it with the details below.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Something unexpected went wrong.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save again. If it keeps failing, please report it with the details below.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If it is on a disk that is not mounted, mount the disk; if it was moved, open it where it is now.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is no longer at “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A world is a folder whose name ends in “.vellisca” and holds a data.plist. Choose such a folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds no data.plist, the file that describes a world.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The world was not saved; a complete copy of it was kept at “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file cannot be found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a sound file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is already one of the loop sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>a world holds at most %n loop sounds</source>
        <translation>
            <numerusform>a world holds at most %n loop sound</numerusform>
            <numerusform>a world holds at most %n loop sounds</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>a world holds at most %n environment sounds</source>
        <translation>
            <numerusform>a world holds at most %n environment sound</numerusform>
            <numerusform>a world holds at most %n environment sounds</numerusform>
        </translation>
    </message>
    <message>
        <source>it cannot be played as a sound</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a picture file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The world</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>None of the %n items is a world, so nothing was opened.</source>
        <translation>
            <numerusform>The item is not a world, so nothing was opened.</numerusform>
            <numerusform>None of the %n items is a world, so nothing was opened.</numerusform>
        </translation>
    </message>
    <message>
        <source>A world is a folder whose name ends in “.vellisca”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The changes kept from the last session cannot be restored: the copy that holds them is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The changes kept from the last session cannot be restored: the copy that holds them cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The world opens as it was last saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A sound of the world could not be loaded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n sounds of the world could not be loaded.</source>
        <translation>
            <numerusform>A sound of the world could not be loaded.</numerusform>
            <numerusform>%n sounds of the world could not be loaded.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation>
            <numerusform>%1 and %n more</numerusform>
            <numerusform>%1 and %n more</numerusform>
        </translation>
    </message>
    <message>
        <source>A sound could not be found: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n sounds could not be found: %1.</source>
        <translation>
            <numerusform>A sound could not be found: %1.</numerusform>
            <numerusform>%n sounds could not be found: %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>Not playable as sound (not a sound format Vellisca reads, damaged, or not readable in time): %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>They stay in the world&apos;s lists and are kept when it is saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Not loaded, beyond the %n sounds a list holds: %1.</source>
        <translation>
            <numerusform>Not loaded, beyond the %n sound a list holds: %1.</numerusform>
            <numerusform>Not loaded, beyond the %n sounds a list holds: %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>The rest of the world plays.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” was not copied into the world&apos;s package: since the world was opened, a link or another file took its place.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n files were not copied into the world&apos;s package: since the world was opened, links or other files took their place: %1.</source>
        <translation>
            <numerusform>%n file was not copied into the world&apos;s package: since the world was opened, a link or another file took its place: %1.</numerusform>
            <numerusform>%n files were not copied into the world&apos;s package: since the world was opened, links or other files took their place: %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>The rest of the world was saved, and it keeps their entries. Put the files back and save again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The newer copy from an interrupted save could not take the world&apos;s place; it stays at “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open it from there with Open World, or move it in place by hand.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The world was not saved; the copy on disk is unchanged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The world was not saved there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing of it was unpacked. Ask whoever sent it to share the world again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is damaged, cut short, or holds no world.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds what no world holds: a link, a device, or a path that leads out of the world.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>it unpacks to more than a world may hold (%L1 GB, %Ln files, and not much more than the file itself).</source>
        <translation>
            <numerusform>it unpacks to more than a world may hold (%L1 GB, %Ln file, and not much more than the file itself).</numerusform>
            <numerusform>it unpacks to more than a world may hold (%L1 GB, %Ln files, and not much more than the file itself).</numerusform>
        </translation>
    </message>
    <message>
        <source>the disk is full.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Free some space and open it again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The world was not shared as “%1”: it is larger than a shared world may be (%2 GB).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Share a world with fewer or shorter sounds.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The world was not shared as “%1”. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was written. Choose another place and share it again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The world cannot be saved where it is; the copy on disk is unchanged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose another place to save it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No sound output could be opened, so Vellisca plays in silence. Check the sound settings of the desktop, then start Vellisca again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vellisca cannot keep a copy of your unsaved changes in “%1”, so they would be lost if it ended unexpectedly. Save the world to keep them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vellisca cannot set itself to start at login: “%1” cannot be written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vellisca cannot stop starting at login: “%1” cannot be removed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check that you may write to that folder, or change it in your desktop’s settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This file was not added:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These files were not added:</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>A world holds at most %n groups. Remove a group to make room for a new one.</source>
        <translation>
            <numerusform>A world holds at most %n group. Remove it to make room for a new one.</numerusform>
            <numerusform>A world holds at most %n groups. Remove a group to make room for a new one.</numerusform>
        </translation>
    </message>
    <message>
        <source>the file is damaged or incomplete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a kind of picture Vellisca reads</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vellisca cannot read this kind of picture (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the picture is too large (%1 × %2 pixels; at most %3 megapixels are read in this format)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This picture was not used:
%1: %2. The world’s picture is unchanged.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AppMenus</name>
    <message>
        <source>Silent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full Volume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Level %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;New World</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open &amp;Known World</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save &amp;As…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Shift+S</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xport Audio…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;hare World as File…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Close Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+W</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Shift+Z</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;lear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pr&amp;eferences…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+,</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;World</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>World &amp;Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+I</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>World &amp;Editor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+E</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Live View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+L</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play or Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Volume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volume &amp;Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volume &amp;Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Creating a World</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About Vellisca</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Known Worlds</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AppShell</name>
    <message>
        <source>Share World as File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shared worlds (*.%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sharing “%1”…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AudioExport</name>
    <message>
        <source>An export is already under way.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The renderer vellisca-render was not found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder %1 cannot be written to.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The world could not be prepared for the export: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The renderer could not be started: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it ended with status %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it crashed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The export failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The export could not be put in place: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>sleep timer %1 min left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sleep timer %1 s left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No world</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sleep timer off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2, volume %3, %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the running Vellisca does not know --%1: restart the running Vellisca.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no Vellisca is running.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--headless takes no request: it starts a player of its own.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--json goes with --status.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>one request at a time: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--%1 takes no world: “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--volume takes a whole number from 0 to 100, not “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--sleep takes a whole number of minutes from 0 (off) to %1, not “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EnvironmentSoundsTab</name>
    <message>
        <source>Rename Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Sounds</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Errors</name>
    <message>
        <source>Error Opening World</source>
        <translation>The world could not be opened.</translation>
    </message>
    <message>
        <source>Error Saving World</source>
        <translation>The world could not be saved.</translation>
    </message>
</context>
<context>
    <name>ExportAudioDialog</name>
    <message>
        <source>Estimating the time left…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About %1 min %2 s left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About %1 s left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export Audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Length:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WAV (32-bit float)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FLAC (24-bit)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Format:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Choose…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>F&amp;ile:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Untitled World</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>minutes, or h:mm; at most %1 min (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>longer than a %1 file holds: at most %2 min (%3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FLAC files (*.flac)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WAV files (*.wav)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The export was cancelled.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GetInfoWindow</name>
    <message>
        <source>World Info</source>
        <translation type="unfinished">%1 Info</translation>
    </message>
    <message>
        <source>World picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The world&apos;s picture; Space pauses or plays the world</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide the world&apos;s texts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows or hides the name, author and description over the picture</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HeadlessShell</name>
    <message>
        <source>No world to play: waiting for one (vellisca --open WORLD).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vellisca is running already: quit it first (vellisca --quit).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help page</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LiveTimelineView</name>
    <message>
        <source>one after another</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sound</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Live view of the playing world</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The last minute and the next of every lane of the world: what played, what plays next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The world has no sounds to play.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Playing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>+%1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1%</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LiveViewWindow</name>
    <message>
        <source>Live View</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LiveWorld</name>
    <message>
        <source>file not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a sound that plays</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loop sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No loop sound can play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Untitled group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The group has no sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None of its sounds can play (%1)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoopSeamCheck</name>
    <message>
        <source>It gaps where it loops: %1 ms of silence at its end and %2 ms at its start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It gaps where it loops: %1 ms of silence at its end.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It gaps where it loops: %1 ms of silence at its start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It may click where it loops: the step from its last sample to its first is %1 times the largest step near the join.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It may click where it loops: its last sample is far from its first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Its end joins its start smoothly.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It could not be read (status %1).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoopSoundsTab</name>
    <message>
        <source>longer than “%1” (%2 s)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Loop Sounds</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Misc</name>
    <message>
        <source>Environment Sound Group Name</source>
        <translation>Group %1</translation>
    </message>
    <message>
        <source>No Picture File Selected</source>
        <translation>No picture file selected</translation>
    </message>
    <message>
        <source>Untitled SaveAs Filename</source>
        <translation>Untitled World</translation>
    </message>
    <message>
        <source>World Info</source>
        <translation>%1 Info</translation>
    </message>
    <message>
        <source>Untitled World Info</source>
        <translation>World Info</translation>
    </message>
    <message>
        <source>Select a picture file to represent this world</source>
        <translation>Select a Picture File to Represent This World</translation>
    </message>
    <message>
        <source>Select Looping Sound Files</source>
        <translation>Select Looping Sound Files</translation>
    </message>
    <message>
        <source>Select Environment Sound Files</source>
        <translation>Select Environment Sound Files</translation>
    </message>
    <message>
        <source>CreatingAWorld.html</source>
        <translation>CreatingAWorld.html</translation>
    </message>
</context>
<context>
    <name>PictureWell</name>
    <message>
        <source>Drop a picture file here</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlaybackControl</name>
    <message>
        <source>&amp;Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Play</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PreferencesWindow</name>
    <message>
        <source> s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sound</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Output device:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fades</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>World fades &amp;in over:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>World fades o&amp;ut over:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Sleep timer fades over:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play the &amp;last world when Vellisca starts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the world’s info &amp;window when Vellisca starts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Vellisca when I log i&amp;n</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Follow the system default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (not connected: the default plays)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RemoteClient</name>
    <message>
        <source>The socket path “%1” is too long.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” cannot be reached: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another Vellisca holds “%1” but does not listen at “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” is another user’s.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The running Vellisca does not take the request.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The running Vellisca does not answer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The running Vellisca ended the connection in the middle of its answer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The running Vellisca’s answer is too long.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The running Vellisca’s answer cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The running Vellisca did not take the world.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RemoteControl</name>
    <message>
        <source>The world has no sound that can play.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The volume is a whole number from 0 to 100.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sleep timer takes a whole number of minutes from 0 to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vellisca is quitting.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ShellDialogs</name>
    <message>
        <source>Worlds (*.%1 *.%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” already exists. Do you want to replace it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A world with the same name already exists in “%1”. Replacing it will overwrite its contents.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open World</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save World As</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to save the changes you made in “%1” before quitting?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to save the changes you made in “%1”?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your changes will be lost if you don’t save them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Don’t Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vellisca ended without saving the changes you made in “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The changes were kept on %1. Restore them to go on with them as unsaved changes, or discard them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A newer copy of “%1” was found, left by a save that was cut short.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The copy is at “%1”. Open it to put it in the world&apos;s place, or keep the world as it is; the copy then stays where it is.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>XDG_RUNTIME_DIR is not an absolute path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” cannot be made: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” cannot be examined: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” is a link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” is not a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” belongs to another user (user ID %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” has mode %2, not 0700</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No private runtime folder: %1. Vellisca runs without its single instance, so a later launch starts another one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The lock “%1” cannot be made.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another Vellisca (process %1) holds “%2” but cannot be reached at “%3”. Quit it, or end process %1, and start Vellisca again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another process holds “%1” but cannot be reached at “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another Vellisca is running but does not answer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” is another user’s.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SleepTimer</name>
    <message>
        <source>%1 min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SleepTimerMenu</name>
    <message>
        <source>1 Minute</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n Minutes</source>
        <translation>
            <numerusform>%n Minute</numerusform>
            <numerusform>%n Minutes</numerusform>
        </translation>
    </message>
    <message>
        <source>Sleep Timer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop playing after this many minutes:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sleep &amp;Timer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2 left)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom: %1 (%2 left)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sleep timer: %1 left</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SoundListModel</name>
    <message>
        <source>Missing: no file at “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Missing: the file at “%1” does not play as a sound.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loop sound</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group or sound</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SoundsTab</name>
    <message>
        <source>Add Sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Slider Change</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Status</name>
    <message>
        <source>no error</source>
        <translation>no error</translation>
    </message>
    <message>
        <source>damaged property list</source>
        <translation>damaged property list</translation>
    </message>
    <message>
        <source>input/output error</source>
        <translation>input/output error</translation>
    </message>
    <message>
        <source>disk full</source>
        <translation>disk full</translation>
    </message>
    <message>
        <source>not found</source>
        <translation>not found</translation>
    </message>
    <message>
        <source>not a valid name</source>
        <translation>not a valid name</translation>
    </message>
    <message>
        <source>in use or not empty</source>
        <translation>in use or not empty</translation>
    </message>
    <message>
        <source>name already in use</source>
        <translation>name already in use</translation>
    </message>
    <message>
        <source>invalid argument</source>
        <translation>invalid argument</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>read-only</source>
        <translation>read-only</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>not a folder</source>
        <translation>not a folder</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>not a sound</source>
        <translation>not a sound</translation>
    </message>
    <message>
        <source>sound took too long to open</source>
        <translation>sound took too long to open</translation>
    </message>
    <message>
        <source>too many sounds playing</source>
        <translation>too many sounds playing</translation>
    </message>
    <message>
        <source>unexpected error</source>
        <translation>unexpected error</translation>
    </message>
    <message>
        <source>file too large</source>
        <translation>file too large</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>cancelled</translation>
    </message>
    <message>
        <source>damaged world archive</source>
        <translation>damaged world archive</translation>
    </message>
    <message>
        <source>world archive with unsafe items</source>
        <translation>world archive with unsafe items</translation>
    </message>
    <message>
        <source>world archive too large</source>
        <translation>world archive too large</translation>
    </message>
    <message>
        <source>%1 (status %2)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WorldEditorWindow</name>
    <message>
        <source>World Editor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Loop Sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loop sounds play one after another without a pause, cross-faded. Drop sound files here; double-click a sound to hear it, with the rest of the world turned down.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loop sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The loop sounds of the world. Drop sound files here; double-click a sound to hear it, with the rest of the world turned down.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A&amp;dd Sounds…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose sound files to add as loop sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the selected loop sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selected loop sound</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>V&amp;olume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volume of the selected loop sound</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How loud the selected loop sound plays, from 0 to 100 percent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volume of the selected loop sound in percent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All loop sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cross-f&amp;ade</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cross-fade in seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How long two loop sounds overlap when one gives way to the next.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cross-fade warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How long two loop sounds overlap when one gives way to the next, in seconds.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;nvironment Sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Environment sounds play now and then. A group plays one of its sounds at a time. Drop sound files on a group or beside the groups; drag sounds between groups.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Environment sounds and groups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The groups and environment sounds of the world. Drop sound files on a group or beside the groups; drag sounds between groups.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose sound files to add to the selected group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New &amp;Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a group of environment sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the selected groups and sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volume of the selected sound</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Minimum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimum volume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The lowest volume a play of the selected sound picks.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimum volume in percent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The lowest volume a play of the selected sound picks, from 0 to 100 percent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ma&amp;ximum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximum volume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The highest volume a play of the selected sound picks.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximum volume in percent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The highest volume a play of the selected sound picks, from 0 to 100 percent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each play picks a volume in this range.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause between plays</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minim&amp;um</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimum pause in seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The shortest pause before the next play of the selected group or sound.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>M&amp;aximum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximum pause in seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The longest pause before the next play of the selected group or sound.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set for a group or for a sound in no group; the sounds of a group share its pause. Type any number of seconds, also above 600.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pi&amp;cture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture shown in the world’s information window. Drop an image file on the frame or choose one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Picture file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The name of the picture file of the world.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ch&amp;oose Picture…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose an image file for this world</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>World &amp;Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>N&amp;ame:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The world’s name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Au&amp;thor:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Author</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Who made it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Description:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What the listener hears, shown over the picture in the info window.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What the listener hears, where it takes them</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hel&amp;p</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How to create a world</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pla&amp;ying</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1[*] — World Editor — %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Typing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Picture files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sound files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WorldTextsAndPicture</name>
    <message>
        <source>Choose Picture</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Plays and edits ambient soundscapes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play the world of the running Vellisca.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause it when it plays, else play it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set its master volume, 0 to 100.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>percent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One volume level up.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One volume level down.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause after this many minutes, faded out; 0 turns the sleep timer off.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a world in the running Vellisca, or start Vellisca with it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>world</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print the world&apos;s name, playing or paused, the volume and the sleep timer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --status: print it as a JSON object.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit the running Vellisca.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play without windows or tray, needing no display; controlled by the requests above and the media controls.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>World packages to open: a .vellisca folder, or the data.plist inside it.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
