<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en">
<context>
    <name>AboutWindow</name>
    <message>
        <source>About Vellisca</source>
        <translation>À propos de Vellisca</translation>
    </message>
    <message>
        <source>The version of Vellisca that runs</source>
        <translation>La version de Vellisca en cours d’exécution</translation>
    </message>
    <message>
        <source>Write to us</source>
        <translation>Nous écrire</translation>
    </message>
    <message>
        <source>Opens your mail program with a message to the makers of Vellisca</source>
        <translation>Ouvre votre logiciel de messagerie avec un message aux auteurs de Vellisca</translation>
    </message>
    <message>
        <source>Home page</source>
        <translation>Page d’accueil</translation>
    </message>
    <message>
        <source>Opens the home page of Vellisca in your web browser</source>
        <translation>Ouvre la page d’accueil de Vellisca dans votre navigateur web</translation>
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
        <translation>son fichier data.plist n’est pas une description de monde lisible.</translation>
    </message>
    <message>
        <source>The file is damaged. Open a copy of the world saved earlier, if there is one.</source>
        <translation>Le fichier est endommagé. Ouvrez une copie du monde enregistrée plus tôt, s’il en existe une.</translation>
    </message>
    <message>
        <source>a file it needs cannot be found.</source>
        <translation>un fichier dont il a besoin est introuvable.</translation>
    </message>
    <message>
        <source>If the world is on a disk that is not mounted, mount the disk and open the world again.</source>
        <translation>Si le monde se trouve sur un disque qui n’est pas monté, montez le disque et ouvrez de nouveau le monde.</translation>
    </message>
    <message>
        <source>its data.plist is larger than a world description can be (%1 MB).</source>
        <translation>son fichier data.plist est plus grand que ne peut l’être une description de monde (%1&#xa0;Mo).</translation>
    </message>
    <message>
        <source>The file is not one Vellisca wrote. Open a copy of the world saved earlier, if there is one.</source>
        <translation>Ce fichier n’a pas été écrit par Vellisca. Ouvrez une copie du monde enregistrée plus tôt, s’il en existe une.</translation>
    </message>
    <message>
        <source>you are not allowed to read it.</source>
        <translation>vous n’avez pas le droit de le lire.</translation>
    </message>
    <message>
        <source>Ask the owner of the world to let you read it, or open a copy of it.</source>
        <translation>Demandez au propriétaire du monde de vous autoriser à le lire, ou ouvrez-en une copie.</translation>
    </message>
    <message>
        <source>the disk could not be read.</source>
        <translation>le disque n’a pas pu être lu.</translation>
    </message>
    <message>
        <source>Check the disk, then open the world again.</source>
        <translation>Vérifiez le disque, puis ouvrez de nouveau le monde.</translation>
    </message>
    <message>
        <source>it is not a world package.</source>
        <translation>ce n’est pas un paquet de monde.</translation>
    </message>
    <message>
        <source>A world is a folder whose name ends in “.vellisca”. Choose such a folder.</source>
        <translation>Un monde est un dossier dont le nom se termine par «&#x202f;.vellisca&#x202f;». Choisissez un tel dossier.</translation>
    </message>
    <message>
        <source>its data.plist is not a file.</source>
        <translation>son data.plist n’est pas un fichier.</translation>
    </message>
    <message>
        <source>Open a copy of the world saved earlier, if there is one.</source>
        <translation>Ouvrez une copie du monde enregistrée plus tôt, s’il en existe une.</translation>
    </message>
    <message>
        <source>there is not enough memory.</source>
        <translation>la mémoire est insuffisante.</translation>
    </message>
    <message>
        <source>Close other programs, then open the world again.</source>
        <translation>Fermez d’autres programmes, puis ouvrez de nouveau le monde.</translation>
    </message>
    <message>
        <source>its name cannot be used on this system.</source>
        <translation>son nom ne peut pas être utilisé sur ce système.</translation>
    </message>
    <message>
        <source>Rename the world&apos;s folder, then open it again.</source>
        <translation>Renommez le dossier du monde, puis ouvrez-le de nouveau.</translation>
    </message>
    <message>
        <source>The disk is full.</source>
        <translation>Le disque est plein.</translation>
    </message>
    <message>
        <source>Free some space and save again.</source>
        <translation>Libérez de l’espace et enregistrez de nouveau.</translation>
    </message>
    <message>
        <source>The disk or the folder of the world is read-only.</source>
        <translation>Le disque ou le dossier du monde est en lecture seule.</translation>
    </message>
    <message>
        <source>Save the world in another place with Save As.</source>
        <translation>Enregistrez le monde à un autre emplacement avec Enregistrer sous.</translation>
    </message>
    <message>
        <source>You are not allowed to write in the folder of the world.</source>
        <translation>Vous n’avez pas le droit d’écrire dans le dossier du monde.</translation>
    </message>
    <message>
        <source>The disk could not be written.</source>
        <translation>Le disque n’a pas pu être écrit.</translation>
    </message>
    <message>
        <source>Check the disk and save again, or save the world in another place with Save As.</source>
        <translation>Vérifiez le disque et enregistrez de nouveau, ou enregistrez le monde à un autre emplacement avec Enregistrer sous.</translation>
    </message>
    <message>
        <source>The folder to save in, or a file of the world, cannot be found.</source>
        <translation>Le dossier d’enregistrement, ou un fichier du monde, est introuvable.</translation>
    </message>
    <message>
        <source>Check that the disk is mounted and save again, or save the world in another place with Save As.</source>
        <translation>Vérifiez que le disque est monté et enregistrez de nouveau, ou enregistrez le monde à un autre emplacement avec Enregistrer sous.</translation>
    </message>
    <message>
        <source>An item of that name is already there.</source>
        <translation>Un élément de ce nom s’y trouve déjà.</translation>
    </message>
    <message>
        <source>Save again under another name.</source>
        <translation>Enregistrez de nouveau sous un autre nom.</translation>
    </message>
    <message>
        <source>The name cannot be used on this system.</source>
        <translation>Ce nom ne peut pas être utilisé sur ce système.</translation>
    </message>
    <message>
        <source>An item in the way is in use.</source>
        <translation>Un élément qui gêne est en cours d’utilisation.</translation>
    </message>
    <message>
        <source>Close what uses it and save again.</source>
        <translation>Fermez ce qui l’utilise et enregistrez de nouveau.</translation>
    </message>
    <message>
        <source>The world&apos;s description would be larger than a world can hold (%1 MB).</source>
        <translation>La description du monde dépasserait ce qu’un monde peut contenir (%1&#xa0;Mo).</translation>
    </message>
    <message>
        <source>Shorten the world&apos;s description and save again.</source>
        <translation>Raccourcissez la description du monde et enregistrez de nouveau.</translation>
    </message>
    <message>
        <source>There is not enough memory.</source>
        <translation>La mémoire est insuffisante.</translation>
    </message>
    <message>
        <source>Close other programs and save again.</source>
        <translation>Fermez d’autres programmes et enregistrez de nouveau.</translation>
    </message>
    <message>
        <source>something unexpected went wrong.</source>
        <translation>un problème inattendu s’est produit.</translation>
    </message>
    <message>
        <source>Try again. If it keeps failing, please report it with the details below.</source>
        <translation>Réessayez. Si l’échec persiste, veuillez le signaler avec les détails ci-dessous.</translation>
    </message>
    <message>
        <source>Something unexpected went wrong.</source>
        <translation>Un problème inattendu s’est produit.</translation>
    </message>
    <message>
        <source>Save again. If it keeps failing, please report it with the details below.</source>
        <translation>Enregistrez de nouveau. Si l’échec persiste, veuillez le signaler avec les détails ci-dessous.</translation>
    </message>
    <message>
        <source>If it is on a disk that is not mounted, mount the disk; if it was moved, open it where it is now.</source>
        <translation>S’il se trouve sur un disque qui n’est pas monté, montez le disque&#x202f;; s’il a été déplacé, ouvrez-le là où il se trouve maintenant.</translation>
    </message>
    <message>
        <source>it is no longer at “%1”.</source>
        <translation>il ne se trouve plus dans «&#x202f;%1&#x202f;».</translation>
    </message>
    <message>
        <source>A world is a folder whose name ends in “.vellisca” and holds a data.plist. Choose such a folder.</source>
        <translation>Un monde est un dossier dont le nom se termine par «&#x202f;.vellisca&#x202f;» et qui contient un fichier data.plist. Choisissez un tel dossier.</translation>
    </message>
    <message>
        <source>it holds no data.plist, the file that describes a world.</source>
        <translation>il ne contient pas de data.plist, le fichier qui décrit un monde.</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2</source>
        <translation>%1 ne peut pas être ouvert&#xa0;: %2</translation>
    </message>
    <message>
        <source>“%1”</source>
        <translation>«&#x202f;%1&#x202f;»</translation>
    </message>
    <message>
        <source>The world was not saved; a complete copy of it was kept at “%1”.</source>
        <translation>Le monde n’a pas été enregistré&#x202f;; une copie complète en a été conservée dans «&#x202f;%1&#x202f;».</translation>
    </message>
    <message>
        <source>the file cannot be found</source>
        <translation>le fichier est introuvable</translation>
    </message>
    <message>
        <source>it is not a sound file</source>
        <translation>ce n’est pas un fichier son</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>le fichier ne peut pas être lu</translation>
    </message>
    <message>
        <source>it is already one of the loop sounds</source>
        <translation>c’est déjà l’un des sons en boucle</translation>
    </message>
    <message numerus="yes">
        <source>a world holds at most %n loop sounds</source>
        <translation>
            <numerusform>un monde contient au plus %n son en boucle</numerusform>
            <numerusform>un monde contient au plus %n sons en boucle</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>a world holds at most %n environment sounds</source>
        <translation>
            <numerusform>un monde contient au plus %n son d’environnement</numerusform>
            <numerusform>un monde contient au plus %n sons d’environnement</numerusform>
        </translation>
    </message>
    <message>
        <source>it cannot be played as a sound</source>
        <translation>il ne peut pas être lu comme un son</translation>
    </message>
    <message>
        <source>it is not a picture file</source>
        <translation>ce n’est pas un fichier image</translation>
    </message>
    <message>
        <source>The world</source>
        <translation>Le monde</translation>
    </message>
    <message numerus="yes">
        <source>None of the %n items is a world, so nothing was opened.</source>
        <translation>
            <numerusform>Sur %n élément, aucun n’est un monde&#xa0;: rien n’a été ouvert.</numerusform>
            <numerusform>Aucun des %n éléments n’est un monde&#xa0;: rien n’a été ouvert.</numerusform>
        </translation>
    </message>
    <message>
        <source>A world is a folder whose name ends in “.vellisca”.</source>
        <translation>Un monde est un dossier dont le nom se termine par «&#x202f;.vellisca&#x202f;».</translation>
    </message>
    <message>
        <source>The changes kept from the last session cannot be restored: the copy that holds them is damaged.</source>
        <translation>Les modifications conservées de la dernière session ne peuvent pas être restaurées&#xa0;: la copie qui les contient est endommagée.</translation>
    </message>
    <message>
        <source>The changes kept from the last session cannot be restored: the copy that holds them cannot be read.</source>
        <translation>Les modifications conservées de la dernière session ne peuvent pas être restaurées&#xa0;: la copie qui les contient ne peut pas être lue.</translation>
    </message>
    <message>
        <source>The world opens as it was last saved.</source>
        <translation>Le monde s’ouvre tel qu’il a été enregistré la dernière fois.</translation>
    </message>
    <message>
        <source>A sound of the world could not be loaded.</source>
        <translation>Un son du monde n’a pas pu être chargé.</translation>
    </message>
    <message numerus="yes">
        <source>%n sounds of the world could not be loaded.</source>
        <translation>
            <numerusform>%n son du monde n’a pas pu être chargé.</numerusform>
            <numerusform>%n sons du monde n’ont pas pu être chargés.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation>
            <numerusform>%1 et %n autre</numerusform>
            <numerusform>%1 et %n autres</numerusform>
        </translation>
    </message>
    <message>
        <source>A sound could not be found: %1.</source>
        <translation>Un son est introuvable&#xa0;: %1.</translation>
    </message>
    <message numerus="yes">
        <source>%n sounds could not be found: %1.</source>
        <translation>
            <numerusform>%n son est introuvable&#xa0;: %1.</numerusform>
            <numerusform>%n sons sont introuvables&#xa0;: %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>Not playable as sound (not a sound format Vellisca reads, damaged, or not readable in time): %1.</source>
        <translation>Impossibles à lire comme sons (format son que Vellisca ne lit pas, fichier endommagé ou illisible à temps)&#xa0;: %1.</translation>
    </message>
    <message>
        <source>They stay in the world&apos;s lists and are kept when it is saved.</source>
        <translation>Ils restent dans les listes du monde et sont conservés lors de son enregistrement.</translation>
    </message>
    <message numerus="yes">
        <source>Not loaded, beyond the %n sounds a list holds: %1.</source>
        <translation>
            <numerusform>Non chargés, au-delà du %n son que contient une liste&#xa0;: %1.</numerusform>
            <numerusform>Non chargés, au-delà des %n sons que contient une liste&#xa0;: %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>The rest of the world plays.</source>
        <translation>Le reste du monde est joué.</translation>
    </message>
    <message>
        <source>“%1” was not copied into the world&apos;s package: since the world was opened, a link or another file took its place.</source>
        <translation>«&#x202f;%1&#x202f;» n’a pas été copié dans le paquet du monde&#xa0;: depuis l’ouverture du monde, un lien ou un autre fichier a pris sa place.</translation>
    </message>
    <message numerus="yes">
        <source>%n files were not copied into the world&apos;s package: since the world was opened, links or other files took their place: %1.</source>
        <translation>
            <numerusform>%n fichier n’a pas été copié dans le paquet du monde&#xa0;: depuis l’ouverture du monde, un lien ou un autre fichier a pris sa place&#xa0;: %1.</numerusform>
            <numerusform>%n fichiers n’ont pas été copiés dans le paquet du monde&#xa0;: depuis l’ouverture du monde, des liens ou d’autres fichiers ont pris leur place&#xa0;: %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>The rest of the world was saved, and it keeps their entries. Put the files back and save again.</source>
        <translation>Le reste du monde a été enregistré et garde leurs entrées. Remettez les fichiers en place et enregistrez de nouveau.</translation>
    </message>
    <message>
        <source>The newer copy from an interrupted save could not take the world&apos;s place; it stays at “%1”.</source>
        <translation>La copie plus récente laissée par un enregistrement interrompu n’a pas pu prendre la place du monde&#x202f;; elle reste dans «&#x202f;%1&#x202f;».</translation>
    </message>
    <message>
        <source>Open it from there with Open World, or move it in place by hand.</source>
        <translation>Ouvrez-la depuis cet emplacement avec Ouvrir un monde, ou mettez-la en place vous-même.</translation>
    </message>
    <message>
        <source>The world was not saved; the copy on disk is unchanged.</source>
        <translation>Le monde n’a pas été enregistré&#x202f;; la copie sur le disque est inchangée.</translation>
    </message>
    <message>
        <source>The world was not saved there.</source>
        <translation>Le monde n’a pas été enregistré à cet emplacement.</translation>
    </message>
    <message>
        <source>Nothing of it was unpacked. Ask whoever sent it to share the world again.</source>
        <translation>Rien n’en a été décompressé. Demandez à la personne qui vous l’a envoyé de partager le monde de nouveau.</translation>
    </message>
    <message>
        <source>it is damaged, cut short, or holds no world.</source>
        <translation>il est endommagé, tronqué ou ne contient aucun monde.</translation>
    </message>
    <message>
        <source>it holds what no world holds: a link, a device, or a path that leads out of the world.</source>
        <translation>il contient ce qu’aucun monde ne contient&#xa0;: un lien, un périphérique ou un chemin qui sort du monde.</translation>
    </message>
    <message numerus="yes">
        <source>it unpacks to more than a world may hold (%L1 GB, %Ln files, and not much more than the file itself).</source>
        <translation>
            <numerusform>une fois décompressé, il dépasse ce qu’un monde peut contenir (%L1&#xa0;Go, %Ln fichier, et guère plus que le fichier lui-même).</numerusform>
            <numerusform>une fois décompressé, il dépasse ce qu’un monde peut contenir (%L1&#xa0;Go, %Ln fichiers, et guère plus que le fichier lui-même).</numerusform>
        </translation>
    </message>
    <message>
        <source>the disk is full.</source>
        <translation>le disque est plein.</translation>
    </message>
    <message>
        <source>Free some space and open it again.</source>
        <translation>Libérez de l’espace et ouvrez-le de nouveau.</translation>
    </message>
    <message>
        <source>The world was not shared as “%1”: it is larger than a shared world may be (%2 GB).</source>
        <translation>Le monde n’a pas été partagé sous «&#x202f;%1&#x202f;»&#xa0;: il dépasse la taille permise pour un monde partagé (%2&#xa0;Go).</translation>
    </message>
    <message>
        <source>Share a world with fewer or shorter sounds.</source>
        <translation>Partagez un monde avec moins de sons ou des sons plus courts.</translation>
    </message>
    <message>
        <source>The world was not shared as “%1”. %2</source>
        <translation>Le monde n’a pas été partagé sous «&#x202f;%1&#x202f;». %2</translation>
    </message>
    <message>
        <source>Nothing was written. Choose another place and share it again.</source>
        <translation>Rien n’a été écrit. Choisissez un autre emplacement et partagez-le de nouveau.</translation>
    </message>
    <message>
        <source>The world cannot be saved where it is; the copy on disk is unchanged.</source>
        <translation>Le monde ne peut pas être enregistré là où il se trouve&#x202f;; la copie sur le disque est inchangée.</translation>
    </message>
    <message>
        <source>Choose another place to save it.</source>
        <translation>Choisissez un autre emplacement pour l’enregistrer.</translation>
    </message>
    <message>
        <source>No sound output could be opened, so Vellisca plays in silence. Check the sound settings of the desktop, then start Vellisca again.</source>
        <translation>Aucune sortie son n’a pu être ouverte&#xa0;: Vellisca joue donc en silence. Vérifiez les réglages du son du bureau, puis relancez Vellisca.</translation>
    </message>
    <message>
        <source>Vellisca cannot keep a copy of your unsaved changes in “%1”, so they would be lost if it ended unexpectedly. Save the world to keep them.</source>
        <translation>Vellisca ne peut pas conserver de copie de vos modifications non enregistrées dans «&#x202f;%1&#x202f;»&#xa0;: elles seraient perdues en cas d’arrêt inattendu. Enregistrez le monde pour les garder.</translation>
    </message>
    <message>
        <source>Vellisca cannot set itself to start at login: “%1” cannot be written.</source>
        <translation>Vellisca ne peut pas se lancer à l’ouverture de session&#xa0;: impossible d’écrire «&#x202f;%1&#x202f;».</translation>
    </message>
    <message>
        <source>Vellisca cannot stop starting at login: “%1” cannot be removed.</source>
        <translation>Vellisca ne peut pas cesser de se lancer à l’ouverture de session&#xa0;: impossible de supprimer «&#x202f;%1&#x202f;».</translation>
    </message>
    <message>
        <source>Check that you may write to that folder, or change it in your desktop’s settings.</source>
        <translation>Vérifiez que vous pouvez écrire dans ce dossier, ou modifiez ce réglage dans les paramètres de votre bureau.</translation>
    </message>
    <message>
        <source>This file was not added:</source>
        <translation>Ce fichier n’a pas été ajouté&#xa0;:</translation>
    </message>
    <message>
        <source>These files were not added:</source>
        <translation>Ces fichiers n’ont pas été ajoutés&#xa0;:</translation>
    </message>
    <message numerus="yes">
        <source>A world holds at most %n groups. Remove a group to make room for a new one.</source>
        <translation>
            <numerusform>Un monde contient au plus %n groupe. Retirez-le pour faire de la place à un nouveau.</numerusform>
            <numerusform>Un monde contient au plus %n groupes. Retirez un groupe pour faire de la place à un nouveau.</numerusform>
        </translation>
    </message>
    <message>
        <source>the file is damaged or incomplete</source>
        <translation>le fichier est endommagé ou incomplet</translation>
    </message>
    <message>
        <source>it is not a kind of picture Vellisca reads</source>
        <translation>ce n’est pas un type d’image que Vellisca sait lire</translation>
    </message>
    <message>
        <source>Vellisca cannot read this kind of picture (%1)</source>
        <translation>Vellisca ne sait pas lire ce type d’image (%1)</translation>
    </message>
    <message>
        <source>the picture is too large (%1 × %2 pixels; at most %3 megapixels are read in this format)</source>
        <translation>l’image est trop grande (%1 × %2 pixels&#x202f;; au plus %3 mégapixels sont lus dans ce format)</translation>
    </message>
    <message>
        <source>This picture was not used:
%1: %2. The world’s picture is unchanged.</source>
        <translation>Cette image n’a pas été utilisée&#xa0;:
%1&#xa0;: %2. L’image du monde est inchangée.</translation>
    </message>
</context>
<context>
    <name>AppMenus</name>
    <message>
        <source>Silent</source>
        <translation>Silence</translation>
    </message>
    <message>
        <source>Full Volume</source>
        <translation>Volume maximal</translation>
    </message>
    <message>
        <source>Level %1</source>
        <translation>Niveau %1</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;New World</source>
        <translation>&amp;Nouveau monde</translation>
    </message>
    <message>
        <source>&amp;Open…</source>
        <translation>&amp;Ouvrir…</translation>
    </message>
    <message>
        <source>Open &amp;Known World</source>
        <translation>Ouvrir un monde &amp;connu</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Enregistrer</translation>
    </message>
    <message>
        <source>Save &amp;As…</source>
        <translation>Enregistrer &amp;sous…</translation>
    </message>
    <message>
        <source>Ctrl+Shift+S</source>
        <translation>Ctrl+Shift+S</translation>
    </message>
    <message>
        <source>E&amp;xport Audio…</source>
        <translation>E&amp;xporter l’audio…</translation>
    </message>
    <message>
        <source>S&amp;hare World as File…</source>
        <translation>&amp;Partager le monde en fichier…</translation>
    </message>
    <message>
        <source>&amp;Close Window</source>
        <translation>&amp;Fermer la fenêtre</translation>
    </message>
    <message>
        <source>Ctrl+W</source>
        <translation>Ctrl+W</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>É&amp;dition</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation>Ctrl+Z</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Rétablir</translation>
    </message>
    <message>
        <source>Ctrl+Shift+Z</source>
        <translation>Ctrl+Shift+Z</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>Co&amp;uper</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copier</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>C&amp;oller</translation>
    </message>
    <message>
        <source>C&amp;lear</source>
        <translation>&amp;Effacer</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Tout sélectionner</translation>
    </message>
    <message>
        <source>Pr&amp;eferences…</source>
        <translation>&amp;Préférences…</translation>
    </message>
    <message>
        <source>Ctrl+,</source>
        <translation>Ctrl+,</translation>
    </message>
    <message>
        <source>&amp;World</source>
        <translation>&amp;Monde</translation>
    </message>
    <message>
        <source>World &amp;Info</source>
        <translation>&amp;Informations du monde</translation>
    </message>
    <message>
        <source>Ctrl+I</source>
        <translation>Ctrl+I</translation>
    </message>
    <message>
        <source>World &amp;Editor</source>
        <translation>É&amp;diteur de monde</translation>
    </message>
    <message>
        <source>Ctrl+E</source>
        <translation>Ctrl+E</translation>
    </message>
    <message>
        <source>&amp;Live View</source>
        <translation>&amp;Vue en direct</translation>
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
        <translation>Lecture ou pause</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>&amp;Volume</source>
        <translation>&amp;Volume</translation>
    </message>
    <message>
        <source>Volume &amp;Up</source>
        <translation>&amp;Augmenter le volume</translation>
    </message>
    <message>
        <source>Ctrl+Up</source>
        <translation>Ctrl+Up</translation>
    </message>
    <message>
        <source>Volume &amp;Down</source>
        <translation>&amp;Baisser le volume</translation>
    </message>
    <message>
        <source>Ctrl+Down</source>
        <translation>Ctrl+Down</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>&amp;Creating a World</source>
        <translation>&amp;Créer un monde</translation>
    </message>
    <message>
        <source>&amp;About Vellisca</source>
        <translation>À &amp;propos de Vellisca</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>No Known Worlds</source>
        <translation>Aucun monde connu</translation>
    </message>
</context>
<context>
    <name>AppShell</name>
    <message>
        <source>Share World as File</source>
        <translation>Partager le monde en fichier</translation>
    </message>
    <message>
        <source>Shared worlds (*.%1)</source>
        <translation>Mondes partagés (*.%1)</translation>
    </message>
    <message>
        <source>Sharing “%1”…</source>
        <translation>Partage de «&#x202f;%1&#x202f;»…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>AudioExport</name>
    <message>
        <source>An export is already under way.</source>
        <translation>Une exportation est déjà en cours.</translation>
    </message>
    <message>
        <source>The renderer vellisca-render was not found.</source>
        <translation>Le moteur de rendu vellisca-render est introuvable.</translation>
    </message>
    <message>
        <source>The folder %1 cannot be written to.</source>
        <translation>Impossible d’écrire dans le dossier %1.</translation>
    </message>
    <message>
        <source>The world could not be prepared for the export: %1.</source>
        <translation>Le monde n’a pas pu être préparé pour l’exportation&#xa0;: %1.</translation>
    </message>
    <message>
        <source>The renderer could not be started: %1</source>
        <translation>Le moteur de rendu n’a pas pu être lancé&#xa0;: %1</translation>
    </message>
    <message>
        <source>it ended with status %1</source>
        <translation>il s’est terminé avec le code %1</translation>
    </message>
    <message>
        <source>it crashed</source>
        <translation>il a planté</translation>
    </message>
    <message>
        <source>The export failed: %1</source>
        <translation>L’exportation a échoué&#xa0;: %1</translation>
    </message>
    <message>
        <source>The export could not be put in place: %1</source>
        <translation>Le fichier exporté n’a pas pu être mis en place&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>sleep timer %1 min left</source>
        <translation>minuterie d’arrêt&#xa0;: %1&#xa0;min restantes</translation>
    </message>
    <message>
        <source>sleep timer %1 s left</source>
        <translation>minuterie d’arrêt&#xa0;: %1&#xa0;s restantes</translation>
    </message>
    <message>
        <source>No world</source>
        <translation>Aucun monde</translation>
    </message>
    <message>
        <source>sleep timer off</source>
        <translation>minuterie d’arrêt désactivée</translation>
    </message>
    <message>
        <source>%1: %2, volume %3, %4</source>
        <translation>%1&#xa0;: %2, volume %3, %4</translation>
    </message>
    <message>
        <source>the running Vellisca does not know --%1: restart the running Vellisca.</source>
        <translation>le Vellisca en cours d’exécution ne connaît pas --%1&#xa0;: redémarrez-le.</translation>
    </message>
    <message>
        <source>no Vellisca is running.</source>
        <translation>aucun Vellisca n’est en cours d’exécution.</translation>
    </message>
    <message>
        <source>--headless takes no request: it starts a player of its own.</source>
        <translation>--headless ne prend aucune requête&#xa0;: il démarre son propre lecteur.</translation>
    </message>
    <message>
        <source>--json goes with --status.</source>
        <translation>--json s’emploie avec --status.</translation>
    </message>
    <message>
        <source>one request at a time: %1.</source>
        <translation>une seule requête à la fois&#xa0;: %1.</translation>
    </message>
    <message>
        <source>--%1 takes no world: “%2”.</source>
        <translation>--%1 ne prend pas de monde&#xa0;: «&#x202f;%2&#x202f;».</translation>
    </message>
    <message>
        <source>--volume takes a whole number from 0 to 100, not “%1”.</source>
        <translation>--volume prend un nombre entier de 0 à 100, et non «&#x202f;%1&#x202f;».</translation>
    </message>
    <message>
        <source>--sleep takes a whole number of minutes from 0 (off) to %1, not “%2”.</source>
        <translation>--sleep prend un nombre entier de minutes de 0 (désactivée) à %1, et non «&#x202f;%2&#x202f;».</translation>
    </message>
</context>
<context>
    <name>EnvironmentSoundsTab</name>
    <message>
        <source>Rename Group</source>
        <translation>Renommage du groupe</translation>
    </message>
    <message>
        <source>New Group</source>
        <translation>Nouveau groupe</translation>
    </message>
    <message>
        <source>Remove Sounds</source>
        <translation>Retrait de sons</translation>
    </message>
</context>
<context>
    <name>Errors</name>
    <message>
        <source>Error Opening World</source>
        <translation>Le monde n’a pas pu être ouvert.</translation>
    </message>
    <message>
        <source>Error Saving World</source>
        <translation>Le monde n’a pas pu être enregistré.</translation>
    </message>
</context>
<context>
    <name>ExportAudioDialog</name>
    <message>
        <source>Estimating the time left…</source>
        <translation>Estimation du temps restant…</translation>
    </message>
    <message>
        <source>About %1 min %2 s left</source>
        <translation>Environ %1&#xa0;min %2&#xa0;s restantes</translation>
    </message>
    <message>
        <source>About %1 s left</source>
        <translation>Environ %1&#xa0;s restantes</translation>
    </message>
    <message>
        <source>Export Audio</source>
        <translation>Exporter l’audio</translation>
    </message>
    <message>
        <source>&amp;Length:</source>
        <translation>&amp;Durée&#xa0;:</translation>
    </message>
    <message>
        <source>WAV (32-bit float)</source>
        <translation>WAV (flottant 32&#xa0;bits)</translation>
    </message>
    <message>
        <source>FLAC (24-bit)</source>
        <translation>FLAC (24&#xa0;bits)</translation>
    </message>
    <message>
        <source>&amp;Format:</source>
        <translation>&amp;Format&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;Choose…</source>
        <translation>&amp;Choisir…</translation>
    </message>
    <message>
        <source>F&amp;ile:</source>
        <translation>F&amp;ichier&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;Export</source>
        <translation>&amp;Exporter</translation>
    </message>
    <message>
        <source>Untitled World</source>
        <translation>Monde sans titre</translation>
    </message>
    <message>
        <source>minutes, or h:mm; at most %1 min (%2)</source>
        <translation>minutes, ou h:mm&#x202f;; au plus %1&#xa0;min (%2)</translation>
    </message>
    <message>
        <source>longer than a %1 file holds: at most %2 min (%3)</source>
        <translation>plus long que ce que contient un fichier %1&#xa0;: au plus %2&#xa0;min (%3)</translation>
    </message>
    <message>
        <source>FLAC files (*.flac)</source>
        <translation>Fichiers FLAC (*.flac)</translation>
    </message>
    <message>
        <source>WAV files (*.wav)</source>
        <translation>Fichiers WAV (*.wav)</translation>
    </message>
    <message>
        <source>The export was cancelled.</source>
        <translation>L’exportation a été annulée.</translation>
    </message>
</context>
<context>
    <name>GetInfoWindow</name>
    <message>
        <source>World Info</source>
        <translation>Informations du monde</translation>
    </message>
    <message>
        <source>World picture</source>
        <translation>Image du monde</translation>
    </message>
    <message>
        <source>The world&apos;s picture; Space pauses or plays the world</source>
        <translation>L’image du monde&#x202f;; la touche Espace met le monde en pause ou le relance</translation>
    </message>
    <message>
        <source>Show or hide the world&apos;s texts</source>
        <translation>Afficher ou masquer les textes du monde</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Infos</translation>
    </message>
    <message>
        <source>Shows or hides the name, author and description over the picture</source>
        <translation>Affiche ou masque le nom, l’auteur et la description par-dessus l’image</translation>
    </message>
</context>
<context>
    <name>HeadlessShell</name>
    <message>
        <source>No world to play: waiting for one (vellisca --open WORLD).</source>
        <translation>Aucun monde à lire&#xa0;: en attente d’un monde (vellisca --open MONDE).</translation>
    </message>
    <message>
        <source>Vellisca is running already: quit it first (vellisca --quit).</source>
        <translation>Vellisca est déjà en cours d’exécution&#xa0;: quittez-le d’abord (vellisca --quit).</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Help page</source>
        <translation>Page d’aide</translation>
    </message>
</context>
<context>
    <name>LiveTimelineView</name>
    <message>
        <source>one after another</source>
        <translation>l’un après l’autre</translation>
    </message>
    <message>
        <source>group</source>
        <translation>groupe</translation>
    </message>
    <message>
        <source>sound</source>
        <translation>son</translation>
    </message>
    <message>
        <source>Live view of the playing world</source>
        <translation>Vue en direct du monde en cours de lecture</translation>
    </message>
    <message>
        <source>The last minute and the next of every lane of the world: what played, what plays next</source>
        <translation>La dernière minute et la suivante de chaque piste du monde&#xa0;: ce qui a été joué, ce qui sera joué ensuite</translation>
    </message>
    <message>
        <source>The world has no sounds to play.</source>
        <translation>Le monde n’a aucun son à jouer.</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>Niveau</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>Lecture en cours</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Arrêté</translation>
    </message>
    <message>
        <source>now</source>
        <translation>présent</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1&#xa0;s</translation>
    </message>
    <message>
        <source>+%1 s</source>
        <translation>+%1&#xa0;s</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%1&#x202f;%</translation>
    </message>
</context>
<context>
    <name>LiveViewWindow</name>
    <message>
        <source>Live View</source>
        <translation>Vue en direct</translation>
    </message>
</context>
<context>
    <name>LiveWorld</name>
    <message>
        <source>file not found</source>
        <translation>fichier introuvable</translation>
    </message>
    <message>
        <source>not a sound that plays</source>
        <translation>pas un son lisible</translation>
    </message>
    <message>
        <source>Loop sounds</source>
        <translation>Sons en boucle</translation>
    </message>
    <message>
        <source>No loop sound can play</source>
        <translation>Aucun son en boucle ne peut être joué</translation>
    </message>
    <message>
        <source>Untitled group</source>
        <translation>Groupe sans nom</translation>
    </message>
    <message>
        <source>The group has no sounds</source>
        <translation>Le groupe n’a aucun son</translation>
    </message>
    <message>
        <source>None of its sounds can play (%1)</source>
        <translation>Aucun de ses sons ne peut être joué (%1)</translation>
    </message>
</context>
<context>
    <name>LoopSeamCheck</name>
    <message>
        <source>It gaps where it loops: %1 ms of silence at its end and %2 ms at its start.</source>
        <translation>Il laisse un blanc à la boucle&#xa0;: %1&#xa0;ms de silence à la fin et %2&#xa0;ms au début.</translation>
    </message>
    <message>
        <source>It gaps where it loops: %1 ms of silence at its end.</source>
        <translation>Il laisse un blanc à la boucle&#xa0;: %1&#xa0;ms de silence à la fin.</translation>
    </message>
    <message>
        <source>It gaps where it loops: %1 ms of silence at its start.</source>
        <translation>Il laisse un blanc à la boucle&#xa0;: %1&#xa0;ms de silence au début.</translation>
    </message>
    <message>
        <source>It may click where it loops: the step from its last sample to its first is %1 times the largest step near the join.</source>
        <translation>Il peut claquer à la boucle&#xa0;: le saut de son dernier échantillon au premier vaut %1 fois le plus grand saut près de la jonction.</translation>
    </message>
    <message>
        <source>It may click where it loops: its last sample is far from its first.</source>
        <translation>Il peut claquer à la boucle&#xa0;: son dernier échantillon est loin du premier.</translation>
    </message>
    <message>
        <source>Its end joins its start smoothly.</source>
        <translation>Sa fin rejoint son début sans heurt.</translation>
    </message>
    <message>
        <source>It could not be read (status %1).</source>
        <translation>Il n’a pas pu être lu (code %1).</translation>
    </message>
</context>
<context>
    <name>LoopSoundsTab</name>
    <message>
        <source>longer than “%1” (%2 s)</source>
        <translation>plus long que «&#x202f;%1&#x202f;» (%2&#xa0;s)</translation>
    </message>
    <message>
        <source>Remove Loop Sounds</source>
        <translation>Retrait de sons en boucle</translation>
    </message>
</context>
<context>
    <name>Misc</name>
    <message>
        <source>Environment Sound Group Name</source>
        <translation>Groupe %1</translation>
    </message>
    <message>
        <source>No Picture File Selected</source>
        <translation>Aucun fichier image choisi</translation>
    </message>
    <message>
        <source>Untitled SaveAs Filename</source>
        <translation>Monde sans titre</translation>
    </message>
    <message>
        <source>World Info</source>
        <translation>Informations sur %1</translation>
    </message>
    <message>
        <source>Untitled World Info</source>
        <translation>Informations du monde</translation>
    </message>
    <message>
        <source>Select a picture file to represent this world</source>
        <translation>Choisir un fichier image pour représenter ce monde</translation>
    </message>
    <message>
        <source>Select Looping Sound Files</source>
        <translation>Choisir des fichiers de sons en boucle</translation>
    </message>
    <message>
        <source>Select Environment Sound Files</source>
        <translation>Choisir des fichiers de sons d’environnement</translation>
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
        <translation>Déposez un fichier image ici</translation>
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
        <translation>&amp;Lecture</translation>
    </message>
</context>
<context>
    <name>PreferencesWindow</name>
    <message>
        <source> s</source>
        <translation>&#xa0;s</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Préférences</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>Son</translation>
    </message>
    <message>
        <source>&amp;Output device:</source>
        <translation>Périphérique de &amp;sortie&#xa0;:</translation>
    </message>
    <message>
        <source>Fades</source>
        <translation>Fondus</translation>
    </message>
    <message>
        <source>World fades &amp;in over:</source>
        <translation>Fondu d’&amp;entrée du monde&#xa0;:</translation>
    </message>
    <message>
        <source>World fades o&amp;ut over:</source>
        <translation>Fondu de so&amp;rtie du monde&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;Sleep timer fades over:</source>
        <translation>Fondu de la &amp;minuterie d’arrêt&#xa0;:</translation>
    </message>
    <message>
        <source>Starting</source>
        <translation>Démarrage</translation>
    </message>
    <message>
        <source>Play the &amp;last world when Vellisca starts</source>
        <translation>Lire le &amp;dernier monde au démarrage de Vellisca</translation>
    </message>
    <message>
        <source>Show the world’s info &amp;window when Vellisca starts</source>
        <translation>Afficher la fenêtre d’&amp;informations du monde au démarrage de Vellisca</translation>
    </message>
    <message>
        <source>Start Vellisca when I log i&amp;n</source>
        <translation>Lancer Vellisca à l’&amp;ouverture de session</translation>
    </message>
    <message>
        <source>Follow the system default</source>
        <translation>Suivre le réglage par défaut du système</translation>
    </message>
    <message>
        <source>%1 (not connected: the default plays)</source>
        <translation>%1 (non connecté&#xa0;: le périphérique par défaut est utilisé)</translation>
    </message>
</context>
<context>
    <name>RemoteClient</name>
    <message>
        <source>The socket path “%1” is too long.</source>
        <translation>Le chemin de socket «&#x202f;%1&#x202f;» est trop long.</translation>
    </message>
    <message>
        <source>“%1” cannot be reached: %2</source>
        <translation>«&#x202f;%1&#x202f;» est injoignable&#xa0;: %2</translation>
    </message>
    <message>
        <source>Another Vellisca holds “%1” but does not listen at “%2”.</source>
        <translation>Un autre Vellisca détient «&#x202f;%1&#x202f;» mais n’écoute pas sur «&#x202f;%2&#x202f;».</translation>
    </message>
    <message>
        <source>“%1” is another user’s.</source>
        <translation>«&#x202f;%1&#x202f;» appartient à un autre utilisateur.</translation>
    </message>
    <message>
        <source>The running Vellisca does not take the request.</source>
        <translation>Le Vellisca en cours d’exécution n’accepte pas la requête.</translation>
    </message>
    <message>
        <source>The running Vellisca does not answer.</source>
        <translation>Le Vellisca en cours d’exécution ne répond pas.</translation>
    </message>
    <message>
        <source>The running Vellisca ended the connection in the middle of its answer.</source>
        <translation>Le Vellisca en cours d’exécution a coupé la connexion au milieu de sa réponse.</translation>
    </message>
    <message>
        <source>The running Vellisca’s answer is too long.</source>
        <translation>La réponse du Vellisca en cours d’exécution est trop longue.</translation>
    </message>
    <message>
        <source>The running Vellisca’s answer cannot be read.</source>
        <translation>La réponse du Vellisca en cours d’exécution est illisible.</translation>
    </message>
    <message>
        <source>The running Vellisca did not take the world.</source>
        <translation>Le Vellisca en cours d’exécution n’a pas accepté le monde.</translation>
    </message>
</context>
<context>
    <name>RemoteControl</name>
    <message>
        <source>The world has no sound that can play.</source>
        <translation>Le monde n’a aucun son qui puisse être joué.</translation>
    </message>
    <message>
        <source>The volume is a whole number from 0 to 100.</source>
        <translation>Le volume est un nombre entier de 0 à 100.</translation>
    </message>
    <message>
        <source>The sleep timer takes a whole number of minutes from 0 to %1.</source>
        <translation>La minuterie d’arrêt prend un nombre entier de minutes de 0 à %1.</translation>
    </message>
    <message>
        <source>Vellisca is quitting.</source>
        <translation>Vellisca est en train de quitter.</translation>
    </message>
</context>
<context>
    <name>ShellDialogs</name>
    <message>
        <source>Worlds (*.%1 *.%2)</source>
        <translation>Mondes (*.%1 *.%2)</translation>
    </message>
    <message>
        <source>“%1” already exists. Do you want to replace it?</source>
        <translation>«&#x202f;%1&#x202f;» existe déjà. Voulez-vous le remplacer&#x202f;?</translation>
    </message>
    <message>
        <source>A world with the same name already exists in “%1”. Replacing it will overwrite its contents.</source>
        <translation>Un monde du même nom existe déjà dans «&#x202f;%1&#x202f;». Le remplacer écrasera son contenu.</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Remplacer</translation>
    </message>
    <message>
        <source>Open World</source>
        <translation>Ouvrir un monde</translation>
    </message>
    <message>
        <source>Save World As</source>
        <translation>Enregistrer le monde sous</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Enregistrer</translation>
    </message>
    <message>
        <source>Do you want to save the changes you made in “%1” before quitting?</source>
        <translation>Voulez-vous enregistrer les modifications apportées à «&#x202f;%1&#x202f;» avant de quitter&#x202f;?</translation>
    </message>
    <message>
        <source>Do you want to save the changes you made in “%1”?</source>
        <translation>Voulez-vous enregistrer les modifications apportées à «&#x202f;%1&#x202f;»&#x202f;?</translation>
    </message>
    <message>
        <source>Your changes will be lost if you don’t save them.</source>
        <translation>Vos modifications seront perdues si vous ne les enregistrez pas.</translation>
    </message>
    <message>
        <source>Don’t Save</source>
        <translation>Ne pas enregistrer</translation>
    </message>
    <message>
        <source>Vellisca ended without saving the changes you made in “%1”.</source>
        <translation>Vellisca s’est arrêté sans enregistrer les modifications apportées à «&#x202f;%1&#x202f;».</translation>
    </message>
    <message>
        <source>The changes were kept on %1. Restore them to go on with them as unsaved changes, or discard them.</source>
        <translation>Les modifications ont été conservées le %1. Restaurez-les pour les reprendre comme modifications non enregistrées, ou abandonnez-les.</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restaurer</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Abandonner</translation>
    </message>
    <message>
        <source>A newer copy of “%1” was found, left by a save that was cut short.</source>
        <translation>Une copie plus récente de «&#x202f;%1&#x202f;» a été trouvée, laissée par un enregistrement interrompu.</translation>
    </message>
    <message>
        <source>The copy is at “%1”. Open it to put it in the world&apos;s place, or keep the world as it is; the copy then stays where it is.</source>
        <translation>La copie se trouve dans «&#x202f;%1&#x202f;». Ouvrez-la pour qu’elle prenne la place du monde, ou gardez le monde tel quel&#x202f;; la copie reste alors où elle est.</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Garder</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>XDG_RUNTIME_DIR is not an absolute path</source>
        <translation>XDG_RUNTIME_DIR n’est pas un chemin absolu</translation>
    </message>
    <message>
        <source>“%1” cannot be made: %2</source>
        <translation>Impossible de créer «&#x202f;%1&#x202f;»&#xa0;: %2</translation>
    </message>
    <message>
        <source>“%1” cannot be examined: %2</source>
        <translation>Impossible d’examiner «&#x202f;%1&#x202f;»&#xa0;: %2</translation>
    </message>
    <message>
        <source>“%1” is a link</source>
        <translation>«&#x202f;%1&#x202f;» est un lien</translation>
    </message>
    <message>
        <source>“%1” is not a folder</source>
        <translation>«&#x202f;%1&#x202f;» n’est pas un dossier</translation>
    </message>
    <message>
        <source>“%1” belongs to another user (user ID %2)</source>
        <translation>«&#x202f;%1&#x202f;» appartient à un autre utilisateur (identifiant %2)</translation>
    </message>
    <message>
        <source>“%1” has mode %2, not 0700</source>
        <translation>«&#x202f;%1&#x202f;» a le mode %2 au lieu de 0700</translation>
    </message>
    <message>
        <source>No private runtime folder: %1. Vellisca runs without its single instance, so a later launch starts another one.</source>
        <translation>Aucun dossier d’exécution privé&#xa0;: %1. Vellisca fonctionne sans instance unique&#xa0;: un lancement ultérieur en démarrera donc une autre.</translation>
    </message>
    <message>
        <source>The lock “%1” cannot be made.</source>
        <translation>Impossible de créer le verrou «&#x202f;%1&#x202f;».</translation>
    </message>
    <message>
        <source>Another Vellisca (process %1) holds “%2” but cannot be reached at “%3”. Quit it, or end process %1, and start Vellisca again.</source>
        <translation>Un autre Vellisca (processus %1) détient «&#x202f;%2&#x202f;» mais ne répond pas sur «&#x202f;%3&#x202f;». Quittez-le, ou arrêtez le processus %1, puis relancez Vellisca.</translation>
    </message>
    <message>
        <source>Another process holds “%1” but cannot be reached at “%2”.</source>
        <translation>Un autre processus détient «&#x202f;%1&#x202f;» mais ne répond pas sur «&#x202f;%2&#x202f;».</translation>
    </message>
    <message>
        <source>Another Vellisca is running but does not answer.</source>
        <translation>Un autre Vellisca est en cours d’exécution mais ne répond pas.</translation>
    </message>
    <message>
        <source>“%1” is another user’s.</source>
        <translation>«&#x202f;%1&#x202f;» appartient à un autre utilisateur.</translation>
    </message>
</context>
<context>
    <name>SleepTimer</name>
    <message>
        <source>%1 min</source>
        <translation>%1&#xa0;min</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1&#xa0;s</translation>
    </message>
</context>
<context>
    <name>SleepTimerMenu</name>
    <message>
        <source>1 Minute</source>
        <translation>1 minute</translation>
    </message>
    <message numerus="yes">
        <source>%n Minutes</source>
        <translation>
            <numerusform>%n minute</numerusform>
            <numerusform>%n minutes</numerusform>
        </translation>
    </message>
    <message>
        <source>Sleep Timer</source>
        <translation>Minuterie d’arrêt</translation>
    </message>
    <message>
        <source>Stop playing after this many minutes:</source>
        <translation>Arrêter la lecture après ce nombre de minutes&#xa0;:</translation>
    </message>
    <message>
        <source>Sleep &amp;Timer</source>
        <translation>&amp;Minuterie d’arrêt</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Désactivée</translation>
    </message>
    <message>
        <source>Custom…</source>
        <translation>Personnalisée…</translation>
    </message>
    <message>
        <source>%1 (%2 left)</source>
        <translation>%1 (%2 restantes)</translation>
    </message>
    <message>
        <source>Custom: %1 (%2 left)</source>
        <translation>Personnalisée&#xa0;: %1 (%2 restantes)</translation>
    </message>
    <message>
        <source>Sleep timer: %1 left</source>
        <translation>Minuterie d’arrêt&#xa0;: %1 restantes</translation>
    </message>
</context>
<context>
    <name>SoundListModel</name>
    <message>
        <source>Missing: no file at “%1”.</source>
        <translation>Manquant&#xa0;: aucun fichier à l’emplacement «&#x202f;%1&#x202f;».</translation>
    </message>
    <message>
        <source>Missing: the file at “%1” does not play as a sound.</source>
        <translation>Manquant&#xa0;: le fichier «&#x202f;%1&#x202f;» ne peut pas être lu comme un son.</translation>
    </message>
    <message>
        <source>Loop sound</source>
        <translation>Son en boucle</translation>
    </message>
    <message>
        <source>Group or sound</source>
        <translation>Groupe ou son</translation>
    </message>
</context>
<context>
    <name>SoundsTab</name>
    <message>
        <source>Add Sounds</source>
        <translation>Ajout de sons</translation>
    </message>
    <message>
        <source>Slider Change</source>
        <translation>Réglage du curseur</translation>
    </message>
</context>
<context>
    <name>Status</name>
    <message>
        <source>no error</source>
        <translation>aucune erreur</translation>
    </message>
    <message>
        <source>damaged property list</source>
        <translation>liste de propriétés endommagée</translation>
    </message>
    <message>
        <source>input/output error</source>
        <translation>erreur d’entrée/sortie</translation>
    </message>
    <message>
        <source>disk full</source>
        <translation>disque plein</translation>
    </message>
    <message>
        <source>not found</source>
        <translation>introuvable</translation>
    </message>
    <message>
        <source>not a valid name</source>
        <translation>nom non valide</translation>
    </message>
    <message>
        <source>in use or not empty</source>
        <translation>en cours d’utilisation ou non vide</translation>
    </message>
    <message>
        <source>name already in use</source>
        <translation>nom déjà utilisé</translation>
    </message>
    <message>
        <source>invalid argument</source>
        <translation>argument non valide</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>permission refusée</translation>
    </message>
    <message>
        <source>read-only</source>
        <translation>lecture seule</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>mémoire insuffisante</translation>
    </message>
    <message>
        <source>not a folder</source>
        <translation>pas un dossier</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>file too large</source>
        <translation>fichier trop volumineux</translation>
    </message>
    <message>
        <source>not a sound</source>
        <translation>pas un son</translation>
    </message>
    <message>
        <source>sound took too long to open</source>
        <translation>ouverture du son trop longue</translation>
    </message>
    <message>
        <source>too many sounds playing</source>
        <translation>trop de sons en lecture</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>annulé</translation>
    </message>
    <message>
        <source>damaged world archive</source>
        <translation>archive de monde endommagée</translation>
    </message>
    <message>
        <source>world archive with unsafe items</source>
        <translation>archive de monde contenant des éléments dangereux</translation>
    </message>
    <message>
        <source>world archive too large</source>
        <translation>archive de monde trop volumineuse</translation>
    </message>
    <message>
        <source>unexpected error</source>
        <translation>erreur inattendue</translation>
    </message>
    <message>
        <source>%1 (status %2)</source>
        <translation>%1 (code %2)</translation>
    </message>
</context>
<context>
    <name>WorldEditorWindow</name>
    <message>
        <source>World Editor</source>
        <translation>Éditeur de monde</translation>
    </message>
    <message>
        <source>&amp;Loop Sounds</source>
        <translation>Sons en &amp;boucle</translation>
    </message>
    <message>
        <source>Loop sounds play one after another without a pause, cross-faded. Drop sound files here; double-click a sound to hear it, with the rest of the world turned down.</source>
        <translation>Les sons en boucle sont joués l’un après l’autre sans pause, en fondu enchaîné. Déposez des fichiers son ici&#x202f;; double-cliquez sur un son pour l’écouter, le reste du monde baissé.</translation>
    </message>
    <message>
        <source>Loop sounds</source>
        <translation>Sons en boucle</translation>
    </message>
    <message>
        <source>The loop sounds of the world. Drop sound files here; double-click a sound to hear it, with the rest of the world turned down.</source>
        <translation>Les sons en boucle du monde. Déposez des fichiers son ici&#x202f;; double-cliquez sur un son pour l’écouter, le reste du monde baissé.</translation>
    </message>
    <message>
        <source>A&amp;dd Sounds…</source>
        <translation>A&amp;jouter des sons…</translation>
    </message>
    <message>
        <source>Choose sound files to add as loop sounds</source>
        <translation>Choisir des fichiers son à ajouter comme sons en boucle</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Retirer</translation>
    </message>
    <message>
        <source>Remove the selected loop sounds</source>
        <translation>Retirer les sons en boucle sélectionnés</translation>
    </message>
    <message>
        <source>Selected loop sound</source>
        <translation>Son en boucle sélectionné</translation>
    </message>
    <message>
        <source>V&amp;olume</source>
        <translation>V&amp;olume</translation>
    </message>
    <message>
        <source>Volume of the selected loop sound</source>
        <translation>Volume du son en boucle sélectionné</translation>
    </message>
    <message>
        <source>How loud the selected loop sound plays, from 0 to 100 percent.</source>
        <translation>Le volume auquel le son en boucle sélectionné est joué, de 0 à 100&#x202f;%.</translation>
    </message>
    <message>
        <source>Volume of the selected loop sound in percent</source>
        <translation>Volume du son en boucle sélectionné, en pourcentage</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>All loop sounds</source>
        <translation>Tous les sons en boucle</translation>
    </message>
    <message>
        <source>Cross-f&amp;ade</source>
        <translation>Fond&amp;u enchaîné</translation>
    </message>
    <message>
        <source>Cross-fade in seconds</source>
        <translation>Fondu enchaîné en secondes</translation>
    </message>
    <message>
        <source>How long two loop sounds overlap when one gives way to the next.</source>
        <translation>Durée pendant laquelle deux sons en boucle se chevauchent quand l’un cède la place au suivant.</translation>
    </message>
    <message>
        <source>s</source>
        <translation>s</translation>
    </message>
    <message>
        <source>Cross-fade warning</source>
        <translation>Avertissement sur le fondu enchaîné</translation>
    </message>
    <message>
        <source>How long two loop sounds overlap when one gives way to the next, in seconds.</source>
        <translation>Durée pendant laquelle deux sons en boucle se chevauchent quand l’un cède la place au suivant, en secondes.</translation>
    </message>
    <message>
        <source>E&amp;nvironment Sounds</source>
        <translation>Sons d’environnemen&amp;t</translation>
    </message>
    <message>
        <source>Environment sounds play now and then. A group plays one of its sounds at a time. Drop sound files on a group or beside the groups; drag sounds between groups.</source>
        <translation>Les sons d’environnement sont joués de temps à autre. Un groupe joue un seul de ses sons à la fois. Déposez des fichiers son sur un groupe ou à côté des groupes&#x202f;; faites glisser des sons d’un groupe à l’autre.</translation>
    </message>
    <message>
        <source>Environment sounds and groups</source>
        <translation>Sons d’environnement et groupes</translation>
    </message>
    <message>
        <source>The groups and environment sounds of the world. Drop sound files on a group or beside the groups; drag sounds between groups.</source>
        <translation>Les groupes et les sons d’environnement du monde. Déposez des fichiers son sur un groupe ou à côté des groupes&#x202f;; faites glisser des sons d’un groupe à l’autre.</translation>
    </message>
    <message>
        <source>Choose sound files to add to the selected group</source>
        <translation>Choisir des fichiers son à ajouter au groupe sélectionné</translation>
    </message>
    <message>
        <source>New &amp;Group</source>
        <translation>Nouveau gr&amp;oupe</translation>
    </message>
    <message>
        <source>Add a group of environment sounds</source>
        <translation>Ajouter un groupe de sons d’environnement</translation>
    </message>
    <message>
        <source>Remove the selected groups and sounds</source>
        <translation>Retirer les groupes et les sons sélectionnés</translation>
    </message>
    <message>
        <source>Volume of the selected sound</source>
        <translation>Volume du son sélectionné</translation>
    </message>
    <message>
        <source>&amp;Minimum</source>
        <translation>Mi&amp;nimum</translation>
    </message>
    <message>
        <source>Minimum volume</source>
        <translation>Volume minimum</translation>
    </message>
    <message>
        <source>The lowest volume a play of the selected sound picks.</source>
        <translation>Le volume le plus faible que peut tirer une lecture du son sélectionné.</translation>
    </message>
    <message>
        <source>Minimum volume in percent</source>
        <translation>Volume minimum en pourcentage</translation>
    </message>
    <message>
        <source>The lowest volume a play of the selected sound picks, from 0 to 100 percent.</source>
        <translation>Le volume le plus faible que peut tirer une lecture du son sélectionné, de 0 à 100&#x202f;%.</translation>
    </message>
    <message>
        <source>Ma&amp;ximum</source>
        <translation>Ma&amp;ximum</translation>
    </message>
    <message>
        <source>Maximum volume</source>
        <translation>Volume maximum</translation>
    </message>
    <message>
        <source>The highest volume a play of the selected sound picks.</source>
        <translation>Le volume le plus fort que peut tirer une lecture du son sélectionné.</translation>
    </message>
    <message>
        <source>Maximum volume in percent</source>
        <translation>Volume maximum en pourcentage</translation>
    </message>
    <message>
        <source>The highest volume a play of the selected sound picks, from 0 to 100 percent.</source>
        <translation>Le volume le plus fort que peut tirer une lecture du son sélectionné, de 0 à 100&#x202f;%.</translation>
    </message>
    <message>
        <source>Each play picks a volume in this range.</source>
        <translation>Chaque lecture tire un volume dans cette plage.</translation>
    </message>
    <message>
        <source>Pause between plays</source>
        <translation>Pause entre les lectures</translation>
    </message>
    <message>
        <source>Minim&amp;um</source>
        <translation>Minim&amp;um</translation>
    </message>
    <message>
        <source>Minimum pause in seconds</source>
        <translation>Pause minimale en secondes</translation>
    </message>
    <message>
        <source>The shortest pause before the next play of the selected group or sound.</source>
        <translation>La pause la plus courte avant la lecture suivante du groupe ou du son sélectionné.</translation>
    </message>
    <message>
        <source>M&amp;aximum</source>
        <translation>Max&amp;imum</translation>
    </message>
    <message>
        <source>Maximum pause in seconds</source>
        <translation>Pause maximale en secondes</translation>
    </message>
    <message>
        <source>The longest pause before the next play of the selected group or sound.</source>
        <translation>La pause la plus longue avant la lecture suivante du groupe ou du son sélectionné.</translation>
    </message>
    <message>
        <source>Set for a group or for a sound in no group; the sounds of a group share its pause. Type any number of seconds, also above 600.</source>
        <translation>Se règle pour un groupe ou pour un son hors groupe&#x202f;; les sons d’un groupe partagent sa pause. Saisissez un nombre quelconque de secondes, même au-delà de 600.</translation>
    </message>
    <message>
        <source>Pi&amp;cture</source>
        <translation>Ima&amp;ge</translation>
    </message>
    <message>
        <source>The picture shown in the world’s information window. Drop an image file on the frame or choose one.</source>
        <translation>L’image affichée dans la fenêtre d’informations du monde. Déposez un fichier image sur le cadre ou choisissez-en un.</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Fichier&#xa0;:</translation>
    </message>
    <message>
        <source>Picture file</source>
        <translation>Fichier image</translation>
    </message>
    <message>
        <source>The name of the picture file of the world.</source>
        <translation>Le nom du fichier image du monde.</translation>
    </message>
    <message>
        <source>Ch&amp;oose Picture…</source>
        <translation>&amp;Choisir une image…</translation>
    </message>
    <message>
        <source>Choose an image file for this world</source>
        <translation>Choisir un fichier image pour ce monde</translation>
    </message>
    <message>
        <source>World &amp;Info</source>
        <translation>Information&amp;s</translation>
    </message>
    <message>
        <source>N&amp;ame:</source>
        <translation>N&amp;om&#xa0;:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>The world’s name</source>
        <translation>Le nom du monde</translation>
    </message>
    <message>
        <source>Au&amp;thor:</source>
        <translation>A&amp;uteur&#xa0;:</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Auteur</translation>
    </message>
    <message>
        <source>Who made it</source>
        <translation>Qui l’a créé</translation>
    </message>
    <message>
        <source>&amp;Description:</source>
        <translation>Descri&amp;ption&#xa0;:</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>What the listener hears, shown over the picture in the info window.</source>
        <translation>Ce que l’auditeur entend, affiché par-dessus l’image dans la fenêtre d’informations.</translation>
    </message>
    <message>
        <source>What the listener hears, where it takes them</source>
        <translation>Ce que l’on entend, où cela nous emmène</translation>
    </message>
    <message>
        <source>Hel&amp;p</source>
        <translation>Aid&amp;e</translation>
    </message>
    <message>
        <source>How to create a world</source>
        <translation>Comment créer un monde</translation>
    </message>
    <message>
        <source>Pla&amp;ying</source>
        <translation>&amp;Lecture</translation>
    </message>
    <message>
        <source>%1[*] — World Editor — %2</source>
        <translation>%1[*] — Éditeur de monde — %2</translation>
    </message>
    <message>
        <source>Typing</source>
        <translation>Saisie</translation>
    </message>
    <message>
        <source>Picture files (*)</source>
        <translation>Fichiers image (*)</translation>
    </message>
    <message>
        <source>Sound files (*)</source>
        <translation>Fichiers son (*)</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Choisir</translation>
    </message>
</context>
<context>
    <name>WorldTextsAndPicture</name>
    <message>
        <source>Choose Picture</source>
        <translation>Choix de l’image</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Plays and edits ambient soundscapes.</source>
        <translation>Lit et modifie des paysages sonores d’ambiance.</translation>
    </message>
    <message>
        <source>Play the world of the running Vellisca.</source>
        <translation>Lire le monde du Vellisca en cours d’exécution.</translation>
    </message>
    <message>
        <source>Pause it.</source>
        <translation>Le mettre en pause.</translation>
    </message>
    <message>
        <source>Pause it when it plays, else play it.</source>
        <translation>Le mettre en pause s’il joue, sinon le lire.</translation>
    </message>
    <message>
        <source>Set its master volume, 0 to 100.</source>
        <translation>Régler son volume général, de 0 à 100.</translation>
    </message>
    <message>
        <source>percent</source>
        <translation>pourcentage</translation>
    </message>
    <message>
        <source>One volume level up.</source>
        <translation>Monter le volume d’un niveau.</translation>
    </message>
    <message>
        <source>One volume level down.</source>
        <translation>Baisser le volume d’un niveau.</translation>
    </message>
    <message>
        <source>Pause after this many minutes, faded out; 0 turns the sleep timer off.</source>
        <translation>Mettre en pause après ce nombre de minutes, en fondu&#x202f;; 0 désactive la minuterie d’arrêt.</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>minutes</translation>
    </message>
    <message>
        <source>Open a world in the running Vellisca, or start Vellisca with it.</source>
        <translation>Ouvrir un monde dans le Vellisca en cours d’exécution, ou lancer Vellisca avec ce monde.</translation>
    </message>
    <message>
        <source>world</source>
        <translation>monde</translation>
    </message>
    <message>
        <source>Print the world&apos;s name, playing or paused, the volume and the sleep timer.</source>
        <translation>Afficher le nom du monde, s’il joue ou est en pause, le volume et la minuterie d’arrêt.</translation>
    </message>
    <message>
        <source>With --status: print it as a JSON object.</source>
        <translation>Avec --status&#xa0;: l’afficher sous forme d’objet JSON.</translation>
    </message>
    <message>
        <source>Quit the running Vellisca.</source>
        <translation>Quitter le Vellisca en cours d’exécution.</translation>
    </message>
    <message>
        <source>Play without windows or tray, needing no display; controlled by the requests above and the media controls.</source>
        <translation>Lire sans fenêtres ni icône de notification, sans besoin d’écran&#x202f;; piloté par les requêtes ci-dessus et les commandes multimédias.</translation>
    </message>
    <message>
        <source>World packages to open: a .vellisca folder, or the data.plist inside it.</source>
        <translation>Paquets de monde à ouvrir&#xa0;: un dossier .vellisca, ou le fichier data.plist qu’il contient.</translation>
    </message>
</context>
</TS>
