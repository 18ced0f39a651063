<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>AboutWindow</name>
    <message>
        <source>About Vellisca</source>
        <translation>Über Vellisca</translation>
    </message>
    <message>
        <source>The version of Vellisca that runs</source>
        <translation>Die laufende Version von Vellisca</translation>
    </message>
    <message>
        <source>Write to us</source>
        <translation>Schreiben Sie uns</translation>
    </message>
    <message>
        <source>Opens your mail program with a message to the makers of Vellisca</source>
        <translation>Öffnet Ihr E-Mail-Programm mit einer Nachricht an die Macher von Vellisca</translation>
    </message>
    <message>
        <source>Home page</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>Opens the home page of Vellisca in your web browser</source>
        <translation>Öffnet die Website von Vellisca in Ihrem Webbrowser</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
</context>
<context>
    <name>AlertTexts</name>
    <message>
        <source>its data.plist is not a readable world description.</source>
        <translation>ihre data.plist ist keine lesbare Weltbeschreibung.</translation>
    </message>
    <message>
        <source>The file is damaged. Open a copy of the world saved earlier, if there is one.</source>
        <translation>Die Datei ist beschädigt. Öffnen Sie eine früher gespeicherte Kopie der Welt, falls es eine gibt.</translation>
    </message>
    <message>
        <source>a file it needs cannot be found.</source>
        <translation>eine Datei, die sie braucht, wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>If the world is on a disk that is not mounted, mount the disk and open the world again.</source>
        <translation>Liegt die Welt auf einem nicht eingehängten Datenträger, hängen Sie ihn ein und öffnen Sie die Welt erneut.</translation>
    </message>
    <message>
        <source>its data.plist is larger than a world description can be (%1 MB).</source>
        <translation>ihre data.plist ist größer, als eine Weltbeschreibung sein kann (%1 MB).</translation>
    </message>
    <message>
        <source>The file is not one Vellisca wrote. Open a copy of the world saved earlier, if there is one.</source>
        <translation>Die Datei stammt nicht von Vellisca. Öffnen Sie eine früher gespeicherte Kopie der Welt, falls es eine gibt.</translation>
    </message>
    <message>
        <source>you are not allowed to read it.</source>
        <translation>Sie dürfen sie nicht lesen.</translation>
    </message>
    <message>
        <source>Ask the owner of the world to let you read it, or open a copy of it.</source>
        <translation>Bitten Sie die Eigentümerin oder den Eigentümer der Welt um Leserechte, oder öffnen Sie eine Kopie davon.</translation>
    </message>
    <message>
        <source>the disk could not be read.</source>
        <translation>der Datenträger konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Check the disk, then open the world again.</source>
        <translation>Prüfen Sie den Datenträger und öffnen Sie die Welt dann erneut.</translation>
    </message>
    <message>
        <source>it is not a world package.</source>
        <translation>sie ist kein Weltpaket.</translation>
    </message>
    <message>
        <source>A world is a folder whose name ends in “.vellisca”. Choose such a folder.</source>
        <translation>Eine Welt ist ein Ordner, dessen Name auf „.vellisca“ endet. Wählen Sie einen solchen Ordner.</translation>
    </message>
    <message>
        <source>its data.plist is not a file.</source>
        <translation>ihre data.plist ist keine Datei.</translation>
    </message>
    <message>
        <source>Open a copy of the world saved earlier, if there is one.</source>
        <translation>Öffnen Sie eine früher gespeicherte Kopie der Welt, falls es eine gibt.</translation>
    </message>
    <message>
        <source>there is not enough memory.</source>
        <translation>es ist nicht genug Arbeitsspeicher frei.</translation>
    </message>
    <message>
        <source>Close other programs, then open the world again.</source>
        <translation>Schließen Sie andere Programme und öffnen Sie die Welt dann erneut.</translation>
    </message>
    <message>
        <source>its name cannot be used on this system.</source>
        <translation>ihr Name ist auf diesem System nicht zulässig.</translation>
    </message>
    <message>
        <source>Rename the world&apos;s folder, then open it again.</source>
        <translation>Benennen Sie den Ordner der Welt um und öffnen Sie sie dann erneut.</translation>
    </message>
    <message>
        <source>The disk is full.</source>
        <translation>Der Datenträger ist voll.</translation>
    </message>
    <message>
        <source>Free some space and save again.</source>
        <translation>Geben Sie Speicherplatz frei und speichern Sie erneut.</translation>
    </message>
    <message>
        <source>The disk or the folder of the world is read-only.</source>
        <translation>Der Datenträger oder der Ordner der Welt ist schreibgeschützt.</translation>
    </message>
    <message>
        <source>Save the world in another place with Save As.</source>
        <translation>Speichern Sie die Welt mit „Speichern unter“ an einem anderen Ort.</translation>
    </message>
    <message>
        <source>You are not allowed to write in the folder of the world.</source>
        <translation>Sie dürfen im Ordner der Welt nicht schreiben.</translation>
    </message>
    <message>
        <source>The disk could not be written.</source>
        <translation>Auf den Datenträger konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Check the disk and save again, or save the world in another place with Save As.</source>
        <translation>Prüfen Sie den Datenträger und speichern Sie erneut, oder speichern Sie die Welt mit „Speichern unter“ an einem anderen Ort.</translation>
    </message>
    <message>
        <source>The folder to save in, or a file of the world, cannot be found.</source>
        <translation>Der Zielordner oder eine Datei der Welt wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>Check that the disk is mounted and save again, or save the world in another place with Save As.</source>
        <translation>Prüfen Sie, ob der Datenträger eingehängt ist, und speichern Sie erneut, oder speichern Sie die Welt mit „Speichern unter“ an einem anderen Ort.</translation>
    </message>
    <message>
        <source>An item of that name is already there.</source>
        <translation>Dort gibt es bereits ein Objekt mit diesem Namen.</translation>
    </message>
    <message>
        <source>Save again under another name.</source>
        <translation>Speichern Sie erneut unter einem anderen Namen.</translation>
    </message>
    <message>
        <source>The name cannot be used on this system.</source>
        <translation>Der Name ist auf diesem System nicht zulässig.</translation>
    </message>
    <message>
        <source>An item in the way is in use.</source>
        <translation>Ein Objekt im Weg wird gerade verwendet.</translation>
    </message>
    <message>
        <source>Close what uses it and save again.</source>
        <translation>Schließen Sie, was es verwendet, und speichern Sie erneut.</translation>
    </message>
    <message>
        <source>The world&apos;s description would be larger than a world can hold (%1 MB).</source>
        <translation>Die Beschreibung der Welt wäre größer, als eine Welt fassen kann (%1 MB).</translation>
    </message>
    <message>
        <source>Shorten the world&apos;s description and save again.</source>
        <translation>Kürzen Sie die Beschreibung der Welt und speichern Sie erneut.</translation>
    </message>
    <message>
        <source>There is not enough memory.</source>
        <translation>Es ist nicht genug Arbeitsspeicher frei.</translation>
    </message>
    <message>
        <source>Close other programs and save again.</source>
        <translation>Schließen Sie andere Programme und speichern Sie erneut.</translation>
    </message>
    <message>
        <source>something unexpected went wrong.</source>
        <translation>etwas Unerwartetes ist schiefgegangen.</translation>
    </message>
    <message>
        <source>Try again. If it keeps failing, please report it with the details below.</source>
        <translation>Versuchen Sie es erneut. Schlägt es weiter fehl, melden Sie es bitte mit den Details unten.</translation>
    </message>
    <message>
        <source>Something unexpected went wrong.</source>
        <translation>Etwas Unerwartetes ist schiefgegangen.</translation>
    </message>
    <message>
        <source>Save again. If it keeps failing, please report it with the details below.</source>
        <translation>Speichern Sie erneut. Schlägt es weiter fehl, melden Sie es bitte mit den Details unten.</translation>
    </message>
    <message>
        <source>If it is on a disk that is not mounted, mount the disk; if it was moved, open it where it is now.</source>
        <translation>Liegt sie auf einem nicht eingehängten Datenträger, hängen Sie ihn ein; wurde sie verschoben, öffnen Sie sie an ihrem neuen Ort.</translation>
    </message>
    <message>
        <source>it is no longer at “%1”.</source>
        <translation>sie liegt nicht mehr unter „%1“.</translation>
    </message>
    <message>
        <source>A world is a folder whose name ends in “.vellisca” and holds a data.plist. Choose such a folder.</source>
        <translation>Eine Welt ist ein Ordner, dessen Name auf „.vellisca“ endet und der eine data.plist enthält. Wählen Sie einen solchen Ordner.</translation>
    </message>
    <message>
        <source>it holds no data.plist, the file that describes a world.</source>
        <translation>sie enthält keine data.plist, die Datei, die eine Welt beschreibt.</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2</source>
        <translation>%1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>“%1”</source>
        <translation>„%1“</translation>
    </message>
    <message>
        <source>The world was not saved; a complete copy of it was kept at “%1”.</source>
        <translation>Die Welt wurde nicht gespeichert; eine vollständige Kopie wurde unter „%1“ aufbewahrt.</translation>
    </message>
    <message>
        <source>the file cannot be found</source>
        <translation>die Datei wurde nicht gefunden</translation>
    </message>
    <message>
        <source>it is not a sound file</source>
        <translation>sie ist keine Audiodatei</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>die Datei kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>it is already one of the loop sounds</source>
        <translation>sie ist bereits einer der Loop-Klänge</translation>
    </message>
    <message numerus="yes">
        <source>a world holds at most %n loop sounds</source>
        <translation>
            <numerusform>eine Welt enthält höchstens %n Loop-Klang</numerusform>
            <numerusform>eine Welt enthält höchstens %n Loop-Klänge</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>a world holds at most %n environment sounds</source>
        <translation>
            <numerusform>eine Welt enthält höchstens %n Umgebungsklang</numerusform>
            <numerusform>eine Welt enthält höchstens %n Umgebungsklänge</numerusform>
        </translation>
    </message>
    <message>
        <source>it cannot be played as a sound</source>
        <translation>sie lässt sich nicht als Klang abspielen</translation>
    </message>
    <message>
        <source>it is not a picture file</source>
        <translation>sie ist keine Bilddatei</translation>
    </message>
    <message>
        <source>The world</source>
        <translation>Die Welt</translation>
    </message>
    <message numerus="yes">
        <source>None of the %n items is a world, so nothing was opened.</source>
        <translation>
            <numerusform>Das Objekt ist keine Welt, daher wurde nichts geöffnet.</numerusform>
            <numerusform>Keines der %n Objekte ist eine Welt, daher wurde nichts geöffnet.</numerusform>
        </translation>
    </message>
    <message>
        <source>A world is a folder whose name ends in “.vellisca”.</source>
        <translation>Eine Welt ist ein Ordner, dessen Name auf „.vellisca“ endet.</translation>
    </message>
    <message>
        <source>The changes kept from the last session cannot be restored: the copy that holds them is damaged.</source>
        <translation>Die aus der letzten Sitzung aufbewahrten Änderungen können nicht wiederhergestellt werden: Die Kopie, die sie enthält, ist beschädigt.</translation>
    </message>
    <message>
        <source>The changes kept from the last session cannot be restored: the copy that holds them cannot be read.</source>
        <translation>Die aus der letzten Sitzung aufbewahrten Änderungen können nicht wiederhergestellt werden: Die Kopie, die sie enthält, kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The world opens as it was last saved.</source>
        <translation>Die Welt wird so geöffnet, wie sie zuletzt gespeichert wurde.</translation>
    </message>
    <message>
        <source>A sound of the world could not be loaded.</source>
        <translation>Ein Klang der Welt konnte nicht geladen werden.</translation>
    </message>
    <message numerus="yes">
        <source>%n sounds of the world could not be loaded.</source>
        <translation>
            <numerusform>%n Klang der Welt konnte nicht geladen werden.</numerusform>
            <numerusform>%n Klänge der Welt konnten nicht geladen werden.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation>
            <numerusform>%1 und %n weiterer</numerusform>
            <numerusform>%1 und %n weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>A sound could not be found: %1.</source>
        <translation>Ein Klang wurde nicht gefunden: %1.</translation>
    </message>
    <message numerus="yes">
        <source>%n sounds could not be found: %1.</source>
        <translation>
            <numerusform>%n Klang wurde nicht gefunden: %1.</numerusform>
            <numerusform>%n Klänge wurden nicht gefunden: %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>Not playable as sound (not a sound format Vellisca reads, damaged, or not readable in time): %1.</source>
        <translation>Nicht als Klang abspielbar (ein Format, das Vellisca nicht liest, beschädigt oder nicht rechtzeitig lesbar): %1.</translation>
    </message>
    <message>
        <source>They stay in the world&apos;s lists and are kept when it is saved.</source>
        <translation>Sie bleiben in den Listen der Welt und werden beim Speichern beibehalten.</translation>
    </message>
    <message numerus="yes">
        <source>Not loaded, beyond the %n sounds a list holds: %1.</source>
        <translation>
            <numerusform>Nicht geladen, da eine Liste höchstens %n Klang fasst: %1.</numerusform>
            <numerusform>Nicht geladen, da eine Liste höchstens %n Klänge fasst: %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>The rest of the world plays.</source>
        <translation>Der Rest der Welt wird abgespielt.</translation>
    </message>
    <message>
        <source>“%1” was not copied into the world&apos;s package: since the world was opened, a link or another file took its place.</source>
        <translation>„%1“ wurde nicht in das Paket der Welt kopiert: Seit die Welt geöffnet wurde, hat eine Verknüpfung oder eine andere Datei ihren Platz eingenommen.</translation>
    </message>
    <message numerus="yes">
        <source>%n files were not copied into the world&apos;s package: since the world was opened, links or other files took their place: %1.</source>
        <translation>
            <numerusform>%n Datei wurde nicht in das Paket der Welt kopiert: Seit die Welt geöffnet wurde, hat eine Verknüpfung oder eine andere Datei ihren Platz eingenommen: %1.</numerusform>
            <numerusform>%n Dateien wurden nicht in das Paket der Welt kopiert: Seit die Welt geöffnet wurde, haben Verknüpfungen oder andere Dateien ihren Platz eingenommen: %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>The rest of the world was saved, and it keeps their entries. Put the files back and save again.</source>
        <translation>Der Rest der Welt wurde gespeichert, und ihre Einträge bleiben erhalten. Legen Sie die Dateien zurück und speichern Sie erneut.</translation>
    </message>
    <message>
        <source>The newer copy from an interrupted save could not take the world&apos;s place; it stays at “%1”.</source>
        <translation>Die neuere Kopie aus einem abgebrochenen Speichern konnte den Platz der Welt nicht einnehmen; sie bleibt unter „%1“.</translation>
    </message>
    <message>
        <source>Open it from there with Open World, or move it in place by hand.</source>
        <translation>Öffnen Sie sie dort mit „Welt öffnen“, oder verschieben Sie sie von Hand an ihren Platz.</translation>
    </message>
    <message>
        <source>The world was not saved; the copy on disk is unchanged.</source>
        <translation>Die Welt wurde nicht gespeichert; die Kopie auf dem Datenträger ist unverändert.</translation>
    </message>
    <message>
        <source>The world was not saved there.</source>
        <translation>Die Welt wurde dort nicht gespeichert.</translation>
    </message>
    <message>
        <source>Nothing of it was unpacked. Ask whoever sent it to share the world again.</source>
        <translation>Nichts davon wurde entpackt. Bitten Sie die Person, die sie geschickt hat, die Welt erneut zu teilen.</translation>
    </message>
    <message>
        <source>it is damaged, cut short, or holds no world.</source>
        <translation>sie ist beschädigt, unvollständig oder enthält keine Welt.</translation>
    </message>
    <message>
        <source>it holds what no world holds: a link, a device, or a path that leads out of the world.</source>
        <translation>sie enthält, was keine Welt enthält: eine Verknüpfung, ein Gerät oder einen Pfad, der aus der Welt hinausführt.</translation>
    </message>
    <message numerus="yes">
        <source>it unpacks to more than a world may hold (%L1 GB, %Ln files, and not much more than the file itself).</source>
        <translation>
            <numerusform>sie entpackt sich zu mehr, als eine Welt enthalten darf (%L1 GB, %Ln Datei und nicht viel mehr als die Datei selbst).</numerusform>
            <numerusform>sie entpackt sich zu mehr, als eine Welt enthalten darf (%L1 GB, %Ln Dateien und nicht viel mehr als die Datei selbst).</numerusform>
        </translation>
    </message>
    <message>
        <source>the disk is full.</source>
        <translation>der Datenträger ist voll.</translation>
    </message>
    <message>
        <source>Free some space and open it again.</source>
        <translation>Geben Sie Speicherplatz frei und öffnen Sie sie erneut.</translation>
    </message>
    <message>
        <source>The world was not shared as “%1”: it is larger than a shared world may be (%2 GB).</source>
        <translation>Die Welt wurde nicht als „%1“ geteilt: Sie ist größer, als eine geteilte Welt sein darf (%2 GB).</translation>
    </message>
    <message>
        <source>Share a world with fewer or shorter sounds.</source>
        <translation>Teilen Sie eine Welt mit weniger oder kürzeren Klängen.</translation>
    </message>
    <message>
        <source>The world was not shared as “%1”. %2</source>
        <translation>Die Welt wurde nicht als „%1“ geteilt. %2</translation>
    </message>
    <message>
        <source>Nothing was written. Choose another place and share it again.</source>
        <translation>Es wurde nichts geschrieben. Wählen Sie einen anderen Ort und teilen Sie sie erneut.</translation>
    </message>
    <message>
        <source>The world cannot be saved where it is; the copy on disk is unchanged.</source>
        <translation>Die Welt kann an ihrem Ort nicht gespeichert werden; die Kopie auf dem Datenträger ist unverändert.</translation>
    </message>
    <message>
        <source>Choose another place to save it.</source>
        <translation>Wählen Sie einen anderen Ort zum Speichern.</translation>
    </message>
    <message>
        <source>No sound output could be opened, so Vellisca plays in silence. Check the sound settings of the desktop, then start Vellisca again.</source>
        <translation>Es konnte keine Tonausgabe geöffnet werden, daher spielt Vellisca lautlos. Prüfen Sie die Toneinstellungen der Arbeitsumgebung und starten Sie Vellisca dann erneut.</translation>
    </message>
    <message>
        <source>Vellisca cannot keep a copy of your unsaved changes in “%1”, so they would be lost if it ended unexpectedly. Save the world to keep them.</source>
        <translation>Vellisca kann unter „%1“ keine Kopie Ihrer ungespeicherten Änderungen aufbewahren; sie gingen also verloren, wenn Vellisca unerwartet endet. Speichern Sie die Welt, um sie zu behalten.</translation>
    </message>
    <message>
        <source>Vellisca cannot set itself to start at login: “%1” cannot be written.</source>
        <translation>Vellisca kann sich nicht für den Start bei der Anmeldung eintragen: „%1“ kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Vellisca cannot stop starting at login: “%1” cannot be removed.</source>
        <translation>Vellisca kann den Start bei der Anmeldung nicht abstellen: „%1“ kann nicht entfernt werden.</translation>
    </message>
    <message>
        <source>Check that you may write to that folder, or change it in your desktop’s settings.</source>
        <translation>Prüfen Sie, ob Sie in diesen Ordner schreiben dürfen, oder ändern Sie es in den Einstellungen Ihrer Arbeitsumgebung.</translation>
    </message>
    <message>
        <source>This file was not added:</source>
        <translation>Diese Datei wurde nicht hinzugefügt:</translation>
    </message>
    <message>
        <source>These files were not added:</source>
        <translation>Diese Dateien wurden nicht hinzugefügt:</translation>
    </message>
    <message numerus="yes">
        <source>A world holds at most %n groups. Remove a group to make room for a new one.</source>
        <translation>
            <numerusform>Eine Welt enthält höchstens %n Gruppe. Entfernen Sie sie, um Platz für eine neue zu schaffen.</numerusform>
            <numerusform>Eine Welt enthält höchstens %n Gruppen. Entfernen Sie eine Gruppe, um Platz für eine neue zu schaffen.</numerusform>
        </translation>
    </message>
    <message>
        <source>the file is damaged or incomplete</source>
        <translation>die Datei ist beschädigt oder unvollständig</translation>
    </message>
    <message>
        <source>it is not a kind of picture Vellisca reads</source>
        <translation>sie ist keine Bildart, die Vellisca liest</translation>
    </message>
    <message>
        <source>Vellisca cannot read this kind of picture (%1)</source>
        <translation>Vellisca kann diese Bildart nicht lesen (%1)</translation>
    </message>
    <message>
        <source>the picture is too large (%1 × %2 pixels; at most %3 megapixels are read in this format)</source>
        <translation>das Bild ist zu groß (%1 × %2 Pixel; in diesem Format werden höchstens %3 Megapixel gelesen)</translation>
    </message>
    <message>
        <source>This picture was not used:
%1: %2. The world’s picture is unchanged.</source>
        <translation>Dieses Bild wurde nicht verwendet:
%1: %2. Das Bild der Welt ist unverändert.</translation>
    </message>
</context>
<context>
    <name>AppMenus</name>
    <message>
        <source>Silent</source>
        <translation>Stumm</translation>
    </message>
    <message>
        <source>Full Volume</source>
        <translation>Volle Lautstärke</translation>
    </message>
    <message>
        <source>Level %1</source>
        <translation>Stufe %1</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;New World</source>
        <translation>&amp;Neue Welt</translation>
    </message>
    <message>
        <source>&amp;Open…</source>
        <translation>Ö&amp;ffnen …</translation>
    </message>
    <message>
        <source>Open &amp;Known World</source>
        <translation>Be&amp;kannte Welt öffnen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save &amp;As…</source>
        <translation>Speichern &amp;unter …</translation>
    </message>
    <message>
        <source>Ctrl+Shift+S</source>
        <translation>Ctrl+Shift+S</translation>
    </message>
    <message>
        <source>E&amp;xport Audio…</source>
        <translation>Audio e&amp;xportieren …</translation>
    </message>
    <message>
        <source>S&amp;hare World as File…</source>
        <translation>Welt als Datei &amp;teilen …</translation>
    </message>
    <message>
        <source>&amp;Close Window</source>
        <translation>Fenster schl&amp;ießen</translation>
    </message>
    <message>
        <source>Ctrl+W</source>
        <translation>Ctrl+W</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation>Ctrl+Z</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>Ctrl+Shift+Z</source>
        <translation>Ctrl+Shift+Z</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>C&amp;lear</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>Alles a&amp;uswählen</translation>
    </message>
    <message>
        <source>Pr&amp;eferences…</source>
        <translation>Ein&amp;stellungen …</translation>
    </message>
    <message>
        <source>Ctrl+,</source>
        <translation>Ctrl+,</translation>
    </message>
    <message>
        <source>&amp;World</source>
        <translation>&amp;Welt</translation>
    </message>
    <message>
        <source>World &amp;Info</source>
        <translation>Welt&amp;info</translation>
    </message>
    <message>
        <source>Ctrl+I</source>
        <translation>Ctrl+I</translation>
    </message>
    <message>
        <source>World &amp;Editor</source>
        <translation>Welt&amp;editor</translation>
    </message>
    <message>
        <source>Ctrl+E</source>
        <translation>Ctrl+E</translation>
    </message>
    <message>
        <source>&amp;Live View</source>
        <translation>Li&amp;ve-Ansicht</translation>
    </message>
    <message>
        <source>Ctrl+L</source>
        <translation>Ctrl+L</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <source>Play or Pause</source>
        <translation>Abspielen oder pausieren</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>&amp;Volume</source>
        <translation>&amp;Lautstärke</translation>
    </message>
    <message>
        <source>Volume &amp;Up</source>
        <translation>Lau&amp;ter</translation>
    </message>
    <message>
        <source>Ctrl+Up</source>
        <translation>Ctrl+Up</translation>
    </message>
    <message>
        <source>Volume &amp;Down</source>
        <translation>Lei&amp;ser</translation>
    </message>
    <message>
        <source>Ctrl+Down</source>
        <translation>Ctrl+Down</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Creating a World</source>
        <translation>&amp;Eine Welt erstellen</translation>
    </message>
    <message>
        <source>&amp;About Vellisca</source>
        <translation>Ü&amp;ber Vellisca</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>No Known Worlds</source>
        <translation>Keine bekannten Welten</translation>
    </message>
</context>
<context>
    <name>AppShell</name>
    <message>
        <source>Share World as File</source>
        <translation>Welt als Datei teilen</translation>
    </message>
    <message>
        <source>Shared worlds (*.%1)</source>
        <translation>Geteilte Welten (*.%1)</translation>
    </message>
    <message>
        <source>Sharing “%1”…</source>
        <translation>„%1“ wird geteilt …</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>AudioExport</name>
    <message>
        <source>An export is already under way.</source>
        <translation>Es läuft bereits ein Export.</translation>
    </message>
    <message>
        <source>The renderer vellisca-render was not found.</source>
        <translation>Das Renderprogramm vellisca-render wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>The folder %1 cannot be written to.</source>
        <translation>In den Ordner %1 kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The world could not be prepared for the export: %1.</source>
        <translation>Die Welt konnte nicht für den Export vorbereitet werden: %1.</translation>
    </message>
    <message>
        <source>The renderer could not be started: %1</source>
        <translation>Das Renderprogramm konnte nicht gestartet werden: %1</translation>
    </message>
    <message>
        <source>it ended with status %1</source>
        <translation>es endete mit Status %1</translation>
    </message>
    <message>
        <source>it crashed</source>
        <translation>es ist abgestürzt</translation>
    </message>
    <message>
        <source>The export failed: %1</source>
        <translation>Der Export ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>The export could not be put in place: %1</source>
        <translation>Der Export konnte nicht an seinen Platz gelegt werden: %1</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>sleep timer %1 min left</source>
        <translation>Sleep-Timer: noch %1 min</translation>
    </message>
    <message>
        <source>sleep timer %1 s left</source>
        <translation>Sleep-Timer: noch %1 s</translation>
    </message>
    <message>
        <source>No world</source>
        <translation>Keine Welt</translation>
    </message>
    <message>
        <source>sleep timer off</source>
        <translation>Sleep-Timer aus</translation>
    </message>
    <message>
        <source>%1: %2, volume %3, %4</source>
        <translation>%1: %2, Lautstärke %3, %4</translation>
    </message>
    <message>
        <source>the running Vellisca does not know --%1: restart the running Vellisca.</source>
        <translation>das laufende Vellisca kennt --%1 nicht: Starten Sie das laufende Vellisca neu.</translation>
    </message>
    <message>
        <source>no Vellisca is running.</source>
        <translation>es läuft kein Vellisca.</translation>
    </message>
    <message>
        <source>--headless takes no request: it starts a player of its own.</source>
        <translation>--headless nimmt keine Anfrage an: Es startet einen eigenen Player.</translation>
    </message>
    <message>
        <source>--json goes with --status.</source>
        <translation>--json gehört zu --status.</translation>
    </message>
    <message>
        <source>one request at a time: %1.</source>
        <translation>nur eine Anfrage auf einmal: %1.</translation>
    </message>
    <message>
        <source>--%1 takes no world: “%2”.</source>
        <translation>--%1 nimmt keine Welt an: „%2“.</translation>
    </message>
    <message>
        <source>--volume takes a whole number from 0 to 100, not “%1”.</source>
        <translation>--volume erwartet eine ganze Zahl von 0 bis 100, nicht „%1“.</translation>
    </message>
    <message>
        <source>--sleep takes a whole number of minutes from 0 (off) to %1, not “%2”.</source>
        <translation>--sleep erwartet eine ganze Zahl von Minuten von 0 (aus) bis %1, nicht „%2“.</translation>
    </message>
</context>
<context>
    <name>EnvironmentSoundsTab</name>
    <message>
        <source>Rename Group</source>
        <translation>Gruppe umbenennen</translation>
    </message>
    <message>
        <source>New Group</source>
        <translation>Neue Gruppe</translation>
    </message>
    <message>
        <source>Remove Sounds</source>
        <translation>Klänge entfernen</translation>
    </message>
</context>
<context>
    <name>Errors</name>
    <message>
        <source>Error Opening World</source>
        <translation>Die Welt konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Error Saving World</source>
        <translation>Die Welt konnte nicht gespeichert werden.</translation>
    </message>
</context>
<context>
    <name>ExportAudioDialog</name>
    <message>
        <source>Estimating the time left…</source>
        <translation>Restzeit wird geschätzt …</translation>
    </message>
    <message>
        <source>About %1 min %2 s left</source>
        <translation>Noch etwa %1 min %2 s</translation>
    </message>
    <message>
        <source>About %1 s left</source>
        <translation>Noch etwa %1 s</translation>
    </message>
    <message>
        <source>Export Audio</source>
        <translation>Audio exportieren</translation>
    </message>
    <message>
        <source>&amp;Length:</source>
        <translation>&amp;Länge:</translation>
    </message>
    <message>
        <source>WAV (32-bit float)</source>
        <translation>WAV (32 Bit Gleitkomma)</translation>
    </message>
    <message>
        <source>FLAC (24-bit)</source>
        <translation>FLAC (24 Bit)</translation>
    </message>
    <message>
        <source>&amp;Format:</source>
        <translation>&amp;Format:</translation>
    </message>
    <message>
        <source>&amp;Choose…</source>
        <translation>&amp;Auswählen …</translation>
    </message>
    <message>
        <source>F&amp;ile:</source>
        <translation>&amp;Datei:</translation>
    </message>
    <message>
        <source>&amp;Export</source>
        <translation>&amp;Exportieren</translation>
    </message>
    <message>
        <source>Untitled World</source>
        <translation>Unbenannte Welt</translation>
    </message>
    <message>
        <source>minutes, or h:mm; at most %1 min (%2)</source>
        <translation>Minuten oder h:mm; höchstens %1 min (%2)</translation>
    </message>
    <message>
        <source>longer than a %1 file holds: at most %2 min (%3)</source>
        <translation>länger, als eine %1-Datei fasst: höchstens %2 min (%3)</translation>
    </message>
    <message>
        <source>FLAC files (*.flac)</source>
        <translation>FLAC-Dateien (*.flac)</translation>
    </message>
    <message>
        <source>WAV files (*.wav)</source>
        <translation>WAV-Dateien (*.wav)</translation>
    </message>
    <message>
        <source>The export was cancelled.</source>
        <translation>Der Export wurde abgebrochen.</translation>
    </message>
</context>
<context>
    <name>GetInfoWindow</name>
    <message>
        <source>World Info</source>
        <translation>Weltinfo</translation>
    </message>
    <message>
        <source>World picture</source>
        <translation>Bild der Welt</translation>
    </message>
    <message>
        <source>The world&apos;s picture; Space pauses or plays the world</source>
        <translation>Das Bild der Welt; die Leertaste pausiert die Welt oder spielt sie ab</translation>
    </message>
    <message>
        <source>Show or hide the world&apos;s texts</source>
        <translation>Texte der Welt zeigen oder ausblenden</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Shows or hides the name, author and description over the picture</source>
        <translation>Zeigt oder verbirgt Name, Autor und Beschreibung über dem Bild</translation>
    </message>
</context>
<context>
    <name>HeadlessShell</name>
    <message>
        <source>No world to play: waiting for one (vellisca --open WORLD).</source>
        <translation>Keine Welt zum Abspielen: Warte auf eine (vellisca --open WELT).</translation>
    </message>
    <message>
        <source>Vellisca is running already: quit it first (vellisca --quit).</source>
        <translation>Vellisca läuft bereits: Beenden Sie es zuerst (vellisca --quit).</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Help page</source>
        <translation>Hilfeseite</translation>
    </message>
</context>
<context>
    <name>LiveTimelineView</name>
    <message>
        <source>one after another</source>
        <translation>nacheinander</translation>
    </message>
    <message>
        <source>group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>sound</source>
        <translation>Klang</translation>
    </message>
    <message>
        <source>Live view of the playing world</source>
        <translation>Live-Ansicht der spielenden Welt</translation>
    </message>
    <message>
        <source>The last minute and the next of every lane of the world: what played, what plays next</source>
        <translation>Die letzte und die nächste Minute jeder Spur der Welt: was gespielt hat, was als Nächstes spielt</translation>
    </message>
    <message>
        <source>The world has no sounds to play.</source>
        <translation>Die Welt hat keine Klänge zum Abspielen.</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>Pegel</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>Spielt</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Gestoppt</translation>
    </message>
    <message>
        <source>now</source>
        <translation>jetzt</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>+%1 s</source>
        <translation>+%1 s</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%1 %</translation>
    </message>
</context>
<context>
    <name>LiveViewWindow</name>
    <message>
        <source>Live View</source>
        <translation>Live-Ansicht</translation>
    </message>
</context>
<context>
    <name>LiveWorld</name>
    <message>
        <source>file not found</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>not a sound that plays</source>
        <translation>kein abspielbarer Klang</translation>
    </message>
    <message>
        <source>Loop sounds</source>
        <translation>Loop-Klänge</translation>
    </message>
    <message>
        <source>No loop sound can play</source>
        <translation>Kein Loop-Klang kann spielen</translation>
    </message>
    <message>
        <source>Untitled group</source>
        <translation>Unbenannte Gruppe</translation>
    </message>
    <message>
        <source>The group has no sounds</source>
        <translation>Die Gruppe hat keine Klänge</translation>
    </message>
    <message>
        <source>None of its sounds can play (%1)</source>
        <translation>Keiner ihrer Klänge kann spielen (%1)</translation>
    </message>
</context>
<context>
    <name>LoopSeamCheck</name>
    <message>
        <source>It gaps where it loops: %1 ms of silence at its end and %2 ms at its start.</source>
        <translation>Am Übergang entsteht eine Lücke: %1 ms Stille am Ende und %2 ms am Anfang.</translation>
    </message>
    <message>
        <source>It gaps where it loops: %1 ms of silence at its end.</source>
        <translation>Am Übergang entsteht eine Lücke: %1 ms Stille am Ende.</translation>
    </message>
    <message>
        <source>It gaps where it loops: %1 ms of silence at its start.</source>
        <translation>Am Übergang entsteht eine Lücke: %1 ms Stille am Anfang.</translation>
    </message>
    <message>
        <source>It may click where it loops: the step from its last sample to its first is %1 times the largest step near the join.</source>
        <translation>Am Übergang kann es knacken: Der Sprung vom letzten zum ersten Sample ist %1-mal so groß wie der größte Sprung nahe der Nahtstelle.</translation>
    </message>
    <message>
        <source>It may click where it loops: its last sample is far from its first.</source>
        <translation>Am Übergang kann es knacken: Das letzte Sample liegt weit vom ersten entfernt.</translation>
    </message>
    <message>
        <source>Its end joins its start smoothly.</source>
        <translation>Das Ende geht nahtlos in den Anfang über.</translation>
    </message>
    <message>
        <source>It could not be read (status %1).</source>
        <translation>Er konnte nicht gelesen werden (Status %1).</translation>
    </message>
</context>
<context>
    <name>LoopSoundsTab</name>
    <message>
        <source>longer than “%1” (%2 s)</source>
        <translation>länger als „%1“ (%2 s)</translation>
    </message>
    <message>
        <source>Remove Loop Sounds</source>
        <translation>Loop-Klänge entfernen</translation>
    </message>
</context>
<context>
    <name>Misc</name>
    <message>
        <source>Environment Sound Group Name</source>
        <translation>Gruppe %1</translation>
    </message>
    <message>
        <source>No Picture File Selected</source>
        <translation>Keine Bilddatei ausgewählt</translation>
    </message>
    <message>
        <source>Untitled SaveAs Filename</source>
        <translation>Unbenannte Welt</translation>
    </message>
    <message>
        <source>World Info</source>
        <translation>%1 – Info</translation>
    </message>
    <message>
        <source>Untitled World Info</source>
        <translation>Weltinfo</translation>
    </message>
    <message>
        <source>Select a picture file to represent this world</source>
        <translation>Bilddatei für diese Welt auswählen</translation>
    </message>
    <message>
        <source>Select Looping Sound Files</source>
        <translation>Loop-Klänge auswählen</translation>
    </message>
    <message>
        <source>Select Environment Sound Files</source>
        <translation>Umgebungsklänge auswählen</translation>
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
        <translation>Bilddatei hier ablegen</translation>
    </message>
</context>
<context>
    <name>PlaybackControl</name>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <source>&amp;Play</source>
        <translation>&amp;Abspielen</translation>
    </message>
</context>
<context>
    <name>PreferencesWindow</name>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>Ton</translation>
    </message>
    <message>
        <source>&amp;Output device:</source>
        <translation>&amp;Ausgabegerät:</translation>
    </message>
    <message>
        <source>Fades</source>
        <translation>Blenden</translation>
    </message>
    <message>
        <source>World fades &amp;in over:</source>
        <translation>Welt &amp;einblenden über:</translation>
    </message>
    <message>
        <source>World fades o&amp;ut over:</source>
        <translation>Welt aus&amp;blenden über:</translation>
    </message>
    <message>
        <source>&amp;Sleep timer fades over:</source>
        <translation>&amp;Sleep-Timer blendet aus über:</translation>
    </message>
    <message>
        <source>Starting</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Play the &amp;last world when Vellisca starts</source>
        <translation>Beim Start die &amp;letzte Welt abspielen</translation>
    </message>
    <message>
        <source>Show the world’s info &amp;window when Vellisca starts</source>
        <translation>Beim Start das &amp;Infofenster der Welt zeigen</translation>
    </message>
    <message>
        <source>Start Vellisca when I log i&amp;n</source>
        <translation>Vellisca bei der A&amp;nmeldung starten</translation>
    </message>
    <message>
        <source>Follow the system default</source>
        <translation>Systemvorgabe verwenden</translation>
    </message>
    <message>
        <source>%1 (not connected: the default plays)</source>
        <translation>%1 (nicht verbunden: Es spielt die Vorgabe)</translation>
    </message>
</context>
<context>
    <name>RemoteClient</name>
    <message>
        <source>The socket path “%1” is too long.</source>
        <translation>Der Socket-Pfad „%1“ ist zu lang.</translation>
    </message>
    <message>
        <source>“%1” cannot be reached: %2</source>
        <translation>„%1“ ist nicht erreichbar: %2</translation>
    </message>
    <message>
        <source>Another Vellisca holds “%1” but does not listen at “%2”.</source>
        <translation>Ein anderes Vellisca hält „%1“, lauscht aber nicht an „%2“.</translation>
    </message>
    <message>
        <source>“%1” is another user’s.</source>
        <translation>„%1“ gehört einem anderen Benutzer.</translation>
    </message>
    <message>
        <source>The running Vellisca does not take the request.</source>
        <translation>Das laufende Vellisca nimmt die Anfrage nicht an.</translation>
    </message>
    <message>
        <source>The running Vellisca does not answer.</source>
        <translation>Das laufende Vellisca antwortet nicht.</translation>
    </message>
    <message>
        <source>The running Vellisca ended the connection in the middle of its answer.</source>
        <translation>Das laufende Vellisca hat die Verbindung mitten in seiner Antwort beendet.</translation>
    </message>
    <message>
        <source>The running Vellisca’s answer is too long.</source>
        <translation>Die Antwort des laufenden Vellisca ist zu lang.</translation>
    </message>
    <message>
        <source>The running Vellisca’s answer cannot be read.</source>
        <translation>Die Antwort des laufenden Vellisca kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The running Vellisca did not take the world.</source>
        <translation>Das laufende Vellisca hat die Welt nicht angenommen.</translation>
    </message>
</context>
<context>
    <name>RemoteControl</name>
    <message>
        <source>The world has no sound that can play.</source>
        <translation>Die Welt hat keinen Klang, der spielen kann.</translation>
    </message>
    <message>
        <source>The volume is a whole number from 0 to 100.</source>
        <translation>Die Lautstärke ist eine ganze Zahl von 0 bis 100.</translation>
    </message>
    <message>
        <source>The sleep timer takes a whole number of minutes from 0 to %1.</source>
        <translation>Der Sleep-Timer erwartet eine ganze Zahl von Minuten von 0 bis %1.</translation>
    </message>
    <message>
        <source>Vellisca is quitting.</source>
        <translation>Vellisca wird beendet.</translation>
    </message>
</context>
<context>
    <name>ShellDialogs</name>
    <message>
        <source>Worlds (*.%1 *.%2)</source>
        <translation>Welten (*.%1 *.%2)</translation>
    </message>
    <message>
        <source>“%1” already exists. Do you want to replace it?</source>
        <translation>„%1“ gibt es bereits. Möchten Sie es ersetzen?</translation>
    </message>
    <message>
        <source>A world with the same name already exists in “%1”. Replacing it will overwrite its contents.</source>
        <translation>In „%1“ gibt es bereits eine Welt mit diesem Namen. Beim Ersetzen wird ihr Inhalt überschrieben.</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Open World</source>
        <translation>Welt öffnen</translation>
    </message>
    <message>
        <source>Save World As</source>
        <translation>Welt speichern unter</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Do you want to save the changes you made in “%1” before quitting?</source>
        <translation>Möchten Sie Ihre Änderungen an „%1“ vor dem Beenden speichern?</translation>
    </message>
    <message>
        <source>Do you want to save the changes you made in “%1”?</source>
        <translation>Möchten Sie Ihre Änderungen an „%1“ speichern?</translation>
    </message>
    <message>
        <source>Your changes will be lost if you don’t save them.</source>
        <translation>Ihre Änderungen gehen verloren, wenn Sie sie nicht speichern.</translation>
    </message>
    <message>
        <source>Don’t Save</source>
        <translation>Nicht speichern</translation>
    </message>
    <message>
        <source>Vellisca ended without saving the changes you made in “%1”.</source>
        <translation>Vellisca wurde beendet, ohne Ihre Änderungen an „%1“ zu speichern.</translation>
    </message>
    <message>
        <source>The changes were kept on %1. Restore them to go on with them as unsaved changes, or discard them.</source>
        <translation>Die Änderungen wurden am %1 aufbewahrt. Stellen Sie sie wieder her, um mit ihnen als ungespeicherten Änderungen weiterzuarbeiten, oder verwerfen Sie sie.</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>A newer copy of “%1” was found, left by a save that was cut short.</source>
        <translation>Es wurde eine neuere Kopie von „%1“ gefunden, die ein abgebrochenes Speichern hinterlassen hat.</translation>
    </message>
    <message>
        <source>The copy is at “%1”. Open it to put it in the world&apos;s place, or keep the world as it is; the copy then stays where it is.</source>
        <translation>Die Kopie liegt unter „%1“. Öffnen Sie sie, damit sie den Platz der Welt einnimmt, oder behalten Sie die Welt, wie sie ist; die Kopie bleibt dann, wo sie ist.</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Behalten</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>XDG_RUNTIME_DIR is not an absolute path</source>
        <translation>XDG_RUNTIME_DIR ist kein absoluter Pfad</translation>
    </message>
    <message>
        <source>“%1” cannot be made: %2</source>
        <translation>„%1“ kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>“%1” cannot be examined: %2</source>
        <translation>„%1“ kann nicht geprüft werden: %2</translation>
    </message>
    <message>
        <source>“%1” is a link</source>
        <translation>„%1“ ist eine Verknüpfung</translation>
    </message>
    <message>
        <source>“%1” is not a folder</source>
        <translation>„%1“ ist kein Ordner</translation>
    </message>
    <message>
        <source>“%1” belongs to another user (user ID %2)</source>
        <translation>„%1“ gehört einem anderen Benutzer (Benutzer-ID %2)</translation>
    </message>
    <message>
        <source>“%1” has mode %2, not 0700</source>
        <translation>„%1“ hat die Rechte %2, nicht 0700</translation>
    </message>
    <message>
        <source>No private runtime folder: %1. Vellisca runs without its single instance, so a later launch starts another one.</source>
        <translation>Kein privater Laufzeitordner: %1. Vellisca läuft ohne den Schutz vor einer zweiten Instanz, ein späterer Start öffnet also eine weitere.</translation>
    </message>
    <message>
        <source>The lock “%1” cannot be made.</source>
        <translation>Die Sperre „%1“ kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Another Vellisca (process %1) holds “%2” but cannot be reached at “%3”. Quit it, or end process %1, and start Vellisca again.</source>
        <translation>Ein anderes Vellisca (Prozess %1) hält „%2“, ist aber unter „%3“ nicht erreichbar. Beenden Sie es oder den Prozess %1 und starten Sie Vellisca erneut.</translation>
    </message>
    <message>
        <source>Another process holds “%1” but cannot be reached at “%2”.</source>
        <translation>Ein anderer Prozess hält „%1“, ist aber unter „%2“ nicht erreichbar.</translation>
    </message>
    <message>
        <source>Another Vellisca is running but does not answer.</source>
        <translation>Ein anderes Vellisca läuft, antwortet aber nicht.</translation>
    </message>
    <message>
        <source>“%1” is another user’s.</source>
        <translation>„%1“ gehört einem anderen Benutzer.</translation>
    </message>
</context>
<context>
    <name>SleepTimer</name>
    <message>
        <source>%1 min</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
</context>
<context>
    <name>SleepTimerMenu</name>
    <message>
        <source>1 Minute</source>
        <translation>1 Minute</translation>
    </message>
    <message numerus="yes">
        <source>%n Minutes</source>
        <translation>
            <numerusform>%n Minute</numerusform>
            <numerusform>%n Minuten</numerusform>
        </translation>
    </message>
    <message>
        <source>Sleep Timer</source>
        <translation>Sleep-Timer</translation>
    </message>
    <message>
        <source>Stop playing after this many minutes:</source>
        <translation>Wiedergabe nach so vielen Minuten beenden:</translation>
    </message>
    <message>
        <source>Sleep &amp;Timer</source>
        <translation>Sleep-&amp;Timer</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Custom…</source>
        <translation>Eigene Dauer …</translation>
    </message>
    <message>
        <source>%1 (%2 left)</source>
        <translation>%1 (noch %2)</translation>
    </message>
    <message>
        <source>Custom: %1 (%2 left)</source>
        <translation>Eigene Dauer: %1 (noch %2)</translation>
    </message>
    <message>
        <source>Sleep timer: %1 left</source>
        <translation>Sleep-Timer: noch %1</translation>
    </message>
</context>
<context>
    <name>SoundListModel</name>
    <message>
        <source>Missing: no file at “%1”.</source>
        <translation>Fehlt: Unter „%1“ gibt es keine Datei.</translation>
    </message>
    <message>
        <source>Missing: the file at “%1” does not play as a sound.</source>
        <translation>Fehlt: Die Datei unter „%1“ lässt sich nicht als Klang abspielen.</translation>
    </message>
    <message>
        <source>Loop sound</source>
        <translation>Loop-Klang</translation>
    </message>
    <message>
        <source>Group or sound</source>
        <translation>Gruppe oder Klang</translation>
    </message>
</context>
<context>
    <name>SoundsTab</name>
    <message>
        <source>Add Sounds</source>
        <translation>Klänge hinzufügen</translation>
    </message>
    <message>
        <source>Slider Change</source>
        <translation>Regleränderung</translation>
    </message>
</context>
<context>
    <name>Status</name>
    <message>
        <source>no error</source>
        <translation>kein Fehler</translation>
    </message>
    <message>
        <source>damaged property list</source>
        <translation>beschädigte Eigenschaftsliste</translation>
    </message>
    <message>
        <source>input/output error</source>
        <translation>Ein-/Ausgabefehler</translation>
    </message>
    <message>
        <source>disk full</source>
        <translation>Datenträger voll</translation>
    </message>
    <message>
        <source>not found</source>
        <translation>nicht gefunden</translation>
    </message>
    <message>
        <source>not a valid name</source>
        <translation>kein gültiger Name</translation>
    </message>
    <message>
        <source>in use or not empty</source>
        <translation>in Verwendung oder nicht leer</translation>
    </message>
    <message>
        <source>name already in use</source>
        <translation>Name bereits vergeben</translation>
    </message>
    <message>
        <source>invalid argument</source>
        <translation>ungültiges Argument</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>read-only</source>
        <translation>schreibgeschützt</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>kein Arbeitsspeicher frei</translation>
    </message>
    <message>
        <source>not a folder</source>
        <translation>kein Ordner</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine reguläre Datei</translation>
    </message>
    <message>
        <source>file too large</source>
        <translation>Datei zu groß</translation>
    </message>
    <message>
        <source>not a sound</source>
        <translation>kein Klang</translation>
    </message>
    <message>
        <source>sound took too long to open</source>
        <translation>Öffnen des Klangs dauerte zu lange</translation>
    </message>
    <message>
        <source>too many sounds playing</source>
        <translation>zu viele Klänge gleichzeitig</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>abgebrochen</translation>
    </message>
    <message>
        <source>damaged world archive</source>
        <translation>beschädigtes Weltarchiv</translation>
    </message>
    <message>
        <source>world archive with unsafe items</source>
        <translation>Weltarchiv mit unsicheren Einträgen</translation>
    </message>
    <message>
        <source>world archive too large</source>
        <translation>Weltarchiv zu groß</translation>
    </message>
    <message>
        <source>unexpected error</source>
        <translation>unerwarteter Fehler</translation>
    </message>
    <message>
        <source>%1 (status %2)</source>
        <translation>%1 (Status %2)</translation>
    </message>
</context>
<context>
    <name>WorldEditorWindow</name>
    <message>
        <source>World Editor</source>
        <translation>Welteditor</translation>
    </message>
    <message>
        <source>&amp;Loop Sounds</source>
        <translation>Loo&amp;p-Klänge</translation>
    </message>
    <message>
        <source>Loop sounds play one after another without a pause, cross-faded. Drop sound files here; double-click a sound to hear it, with the rest of the world turned down.</source>
        <translation>Loop-Klänge spielen ohne Pause nacheinander, überblendet. Legen Sie Audiodateien hier ab; ein Doppelklick auf einen Klang spielt ihn vor, während der Rest der Welt leiser wird.</translation>
    </message>
    <message>
        <source>Loop sounds</source>
        <translation>Loop-Klänge</translation>
    </message>
    <message>
        <source>The loop sounds of the world. Drop sound files here; double-click a sound to hear it, with the rest of the world turned down.</source>
        <translation>Die Loop-Klänge der Welt. Legen Sie Audiodateien hier ab; ein Doppelklick auf einen Klang spielt ihn vor, während der Rest der Welt leiser wird.</translation>
    </message>
    <message>
        <source>A&amp;dd Sounds…</source>
        <translation>Klänge hin&amp;zufügen …</translation>
    </message>
    <message>
        <source>Choose sound files to add as loop sounds</source>
        <translation>Audiodateien wählen, die als Loop-Klänge hinzukommen</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>Remove the selected loop sounds</source>
        <translation>Die ausgewählten Loop-Klänge entfernen</translation>
    </message>
    <message>
        <source>Selected loop sound</source>
        <translation>Ausgewählter Loop-Klang</translation>
    </message>
    <message>
        <source>V&amp;olume</source>
        <translation>Lauts&amp;tärke</translation>
    </message>
    <message>
        <source>Volume of the selected loop sound</source>
        <translation>Lautstärke des ausgewählten Loop-Klangs</translation>
    </message>
    <message>
        <source>How loud the selected loop sound plays, from 0 to 100 percent.</source>
        <translation>Wie laut der ausgewählte Loop-Klang spielt, von 0 bis 100 Prozent.</translation>
    </message>
    <message>
        <source>Volume of the selected loop sound in percent</source>
        <translation>Lautstärke des ausgewählten Loop-Klangs in Prozent</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>All loop sounds</source>
        <translation>Alle Loop-Klänge</translation>
    </message>
    <message>
        <source>Cross-f&amp;ade</source>
        <translation>Überble&amp;ndung</translation>
    </message>
    <message>
        <source>Cross-fade in seconds</source>
        <translation>Überblendung in Sekunden</translation>
    </message>
    <message>
        <source>How long two loop sounds overlap when one gives way to the next.</source>
        <translation>Wie lange sich zwei Loop-Klänge überlappen, wenn einer in den nächsten übergeht.</translation>
    </message>
    <message>
        <source>s</source>
        <translation>s</translation>
    </message>
    <message>
        <source>Cross-fade warning</source>
        <translation>Warnung zur Überblendung</translation>
    </message>
    <message>
        <source>How long two loop sounds overlap when one gives way to the next, in seconds.</source>
        <translation>Wie lange sich zwei Loop-Klänge überlappen, wenn einer in den nächsten übergeht, in Sekunden.</translation>
    </message>
    <message>
        <source>E&amp;nvironment Sounds</source>
        <translation>Umgebungs&amp;klänge</translation>
    </message>
    <message>
        <source>Environment sounds play now and then. A group plays one of its sounds at a time. Drop sound files on a group or beside the groups; drag sounds between groups.</source>
        <translation>Umgebungsklänge spielen ab und zu. Eine Gruppe spielt jeweils einen ihrer Klänge. Legen Sie Audiodateien auf einer Gruppe oder neben den Gruppen ab; ziehen Sie Klänge zwischen Gruppen.</translation>
    </message>
    <message>
        <source>Environment sounds and groups</source>
        <translation>Umgebungsklänge und Gruppen</translation>
    </message>
    <message>
        <source>The groups and environment sounds of the world. Drop sound files on a group or beside the groups; drag sounds between groups.</source>
        <translation>Die Gruppen und Umgebungsklänge der Welt. Legen Sie Audiodateien auf einer Gruppe oder neben den Gruppen ab; ziehen Sie Klänge zwischen Gruppen.</translation>
    </message>
    <message>
        <source>Choose sound files to add to the selected group</source>
        <translation>Audiodateien wählen, die zur ausgewählten Gruppe hinzukommen</translation>
    </message>
    <message>
        <source>New &amp;Group</source>
        <translation>Neue &amp;Gruppe</translation>
    </message>
    <message>
        <source>Add a group of environment sounds</source>
        <translation>Eine Gruppe von Umgebungsklängen hinzufügen</translation>
    </message>
    <message>
        <source>Remove the selected groups and sounds</source>
        <translation>Die ausgewählten Gruppen und Klänge entfernen</translation>
    </message>
    <message>
        <source>Volume of the selected sound</source>
        <translation>Lautstärke des ausgewählten Klangs</translation>
    </message>
    <message>
        <source>&amp;Minimum</source>
        <translation>&amp;Minimum</translation>
    </message>
    <message>
        <source>Minimum volume</source>
        <translation>Minimale Lautstärke</translation>
    </message>
    <message>
        <source>The lowest volume a play of the selected sound picks.</source>
        <translation>Die geringste Lautstärke, die ein Abspielen des ausgewählten Klangs wählt.</translation>
    </message>
    <message>
        <source>Minimum volume in percent</source>
        <translation>Minimale Lautstärke in Prozent</translation>
    </message>
    <message>
        <source>The lowest volume a play of the selected sound picks, from 0 to 100 percent.</source>
        <translation>Die geringste Lautstärke, die ein Abspielen des ausgewählten Klangs wählt, von 0 bis 100 Prozent.</translation>
    </message>
    <message>
        <source>Ma&amp;ximum</source>
        <translation>Ma&amp;ximum</translation>
    </message>
    <message>
        <source>Maximum volume</source>
        <translation>Maximale Lautstärke</translation>
    </message>
    <message>
        <source>The highest volume a play of the selected sound picks.</source>
        <translation>Die höchste Lautstärke, die ein Abspielen des ausgewählten Klangs wählt.</translation>
    </message>
    <message>
        <source>Maximum volume in percent</source>
        <translation>Maximale Lautstärke in Prozent</translation>
    </message>
    <message>
        <source>The highest volume a play of the selected sound picks, from 0 to 100 percent.</source>
        <translation>Die höchste Lautstärke, die ein Abspielen des ausgewählten Klangs wählt, von 0 bis 100 Prozent.</translation>
    </message>
    <message>
        <source>Each play picks a volume in this range.</source>
        <translation>Jedes Abspielen wählt eine Lautstärke in diesem Bereich.</translation>
    </message>
    <message>
        <source>Pause between plays</source>
        <translation>Pause zwischen den Wiedergaben</translation>
    </message>
    <message>
        <source>Minim&amp;um</source>
        <translation>Minim&amp;um</translation>
    </message>
    <message>
        <source>Minimum pause in seconds</source>
        <translation>Minimale Pause in Sekunden</translation>
    </message>
    <message>
        <source>The shortest pause before the next play of the selected group or sound.</source>
        <translation>Die kürzeste Pause vor der nächsten Wiedergabe der ausgewählten Gruppe oder des ausgewählten Klangs.</translation>
    </message>
    <message>
        <source>M&amp;aximum</source>
        <translation>M&amp;aximum</translation>
    </message>
    <message>
        <source>Maximum pause in seconds</source>
        <translation>Maximale Pause in Sekunden</translation>
    </message>
    <message>
        <source>The longest pause before the next play of the selected group or sound.</source>
        <translation>Die längste Pause vor der nächsten Wiedergabe der ausgewählten Gruppe oder des ausgewählten Klangs.</translation>
    </message>
    <message>
        <source>Set for a group or for a sound in no group; the sounds of a group share its pause. Type any number of seconds, also above 600.</source>
        <translation>Gilt für eine Gruppe oder einen Klang ohne Gruppe; die Klänge einer Gruppe teilen sich deren Pause. Geben Sie beliebig viele Sekunden ein, auch über 600.</translation>
    </message>
    <message>
        <source>Pi&amp;cture</source>
        <translation>B&amp;ild</translation>
    </message>
    <message>
        <source>The picture shown in the world’s information window. Drop an image file on the frame or choose one.</source>
        <translation>Das Bild, das im Infofenster der Welt erscheint. Legen Sie eine Bilddatei auf dem Rahmen ab oder wählen Sie eine aus.</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Datei:</translation>
    </message>
    <message>
        <source>Picture file</source>
        <translation>Bilddatei</translation>
    </message>
    <message>
        <source>The name of the picture file of the world.</source>
        <translation>Der Name der Bilddatei der Welt.</translation>
    </message>
    <message>
        <source>Ch&amp;oose Picture…</source>
        <translation>Bild a&amp;uswählen …</translation>
    </message>
    <message>
        <source>Choose an image file for this world</source>
        <translation>Eine Bilddatei für diese Welt wählen</translation>
    </message>
    <message>
        <source>World &amp;Info</source>
        <translation>Weltinf&amp;o</translation>
    </message>
    <message>
        <source>N&amp;ame:</source>
        <translation>N&amp;ame:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>The world’s name</source>
        <translation>Der Name der Welt</translation>
    </message>
    <message>
        <source>Au&amp;thor:</source>
        <translation>Au&amp;tor:</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Autor</translation>
    </message>
    <message>
        <source>Who made it</source>
        <translation>Wer sie gemacht hat</translation>
    </message>
    <message>
        <source>&amp;Description:</source>
        <translation>Beschreib&amp;ung:</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>What the listener hears, shown over the picture in the info window.</source>
        <translation>Was die Zuhörenden hören, gezeigt über dem Bild im Infofenster.</translation>
    </message>
    <message>
        <source>What the listener hears, where it takes them</source>
        <translation>Was die Zuhörenden hören, wohin es sie führt</translation>
    </message>
    <message>
        <source>Hel&amp;p</source>
        <translation>Hil&amp;fe</translation>
    </message>
    <message>
        <source>How to create a world</source>
        <translation>Wie man eine Welt erstellt</translation>
    </message>
    <message>
        <source>Pla&amp;ying</source>
        <translation>Wiede&amp;rgabe</translation>
    </message>
    <message>
        <source>%1[*] — World Editor — %2</source>
        <translation>%1[*] – Welteditor – %2</translation>
    </message>
    <message>
        <source>Typing</source>
        <translation>Tippen</translation>
    </message>
    <message>
        <source>Picture files (*)</source>
        <translation>Bilddateien (*)</translation>
    </message>
    <message>
        <source>Sound files (*)</source>
        <translation>Audiodateien (*)</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Auswählen</translation>
    </message>
</context>
<context>
    <name>WorldTextsAndPicture</name>
    <message>
        <source>Choose Picture</source>
        <translation>Bild auswählen</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Plays and edits ambient soundscapes.</source>
        <translation>Spielt und bearbeitet Klanglandschaften.</translation>
    </message>
    <message>
        <source>Play the world of the running Vellisca.</source>
        <translation>Die Welt des laufenden Vellisca abspielen.</translation>
    </message>
    <message>
        <source>Pause it.</source>
        <translation>Sie pausieren.</translation>
    </message>
    <message>
        <source>Pause it when it plays, else play it.</source>
        <translation>Sie pausieren, wenn sie spielt, sonst abspielen.</translation>
    </message>
    <message>
        <source>Set its master volume, 0 to 100.</source>
        <translation>Ihre Gesamtlautstärke setzen, 0 bis 100.</translation>
    </message>
    <message>
        <source>percent</source>
        <translation>Prozent</translation>
    </message>
    <message>
        <source>One volume level up.</source>
        <translation>Eine Lautstärkestufe lauter.</translation>
    </message>
    <message>
        <source>One volume level down.</source>
        <translation>Eine Lautstärkestufe leiser.</translation>
    </message>
    <message>
        <source>Pause after this many minutes, faded out; 0 turns the sleep timer off.</source>
        <translation>Nach so vielen Minuten ausgeblendet pausieren; 0 schaltet den Sleep-Timer aus.</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>Open a world in the running Vellisca, or start Vellisca with it.</source>
        <translation>Eine Welt im laufenden Vellisca öffnen oder Vellisca mit ihr starten.</translation>
    </message>
    <message>
        <source>world</source>
        <translation>Welt</translation>
    </message>
    <message>
        <source>Print the world&apos;s name, playing or paused, the volume and the sleep timer.</source>
        <translation>Name der Welt, Wiedergabe oder Pause, Lautstärke und Sleep-Timer ausgeben.</translation>
    </message>
    <message>
        <source>With --status: print it as a JSON object.</source>
        <translation>Mit --status: als JSON-Objekt ausgeben.</translation>
    </message>
    <message>
        <source>Quit the running Vellisca.</source>
        <translation>Das laufende Vellisca beenden.</translation>
    </message>
    <message>
        <source>Play without windows or tray, needing no display; controlled by the requests above and the media controls.</source>
        <translation>Ohne Fenster und Symbol im Systembereich abspielen, ohne Bildschirm; gesteuert durch die Anfragen oben und die Mediensteuerung.</translation>
    </message>
    <message>
        <source>World packages to open: a .vellisca folder, or the data.plist inside it.</source>
        <translation>Zu öffnende Weltpakete: ein .vellisca-Ordner oder die data.plist darin.</translation>
    </message>
</context>
</TS>
