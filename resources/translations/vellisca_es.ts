<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="en">
<context>
    <name>AboutWindow</name>
    <message>
        <source>About Vellisca</source>
        <translation>Acerca de Vellisca</translation>
    </message>
    <message>
        <source>The version of Vellisca that runs</source>
        <translation>La versión de Vellisca en ejecución</translation>
    </message>
    <message>
        <source>Write to us</source>
        <translation>Escríbanos</translation>
    </message>
    <message>
        <source>Opens your mail program with a message to the makers of Vellisca</source>
        <translation>Abre su programa de correo con un mensaje para los creadores de Vellisca</translation>
    </message>
    <message>
        <source>Home page</source>
        <translation>Página web</translation>
    </message>
    <message>
        <source>Opens the home page of Vellisca in your web browser</source>
        <translation>Abre la página web de Vellisca en su navegador</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Versión %1</translation>
    </message>
</context>
<context>
    <name>AlertTexts</name>
    <message>
        <source>its data.plist is not a readable world description.</source>
        <translation>su data.plist no es una descripción de mundo legible.</translation>
    </message>
    <message>
        <source>The file is damaged. Open a copy of the world saved earlier, if there is one.</source>
        <translation>El archivo está dañado. Abra una copia del mundo guardada antes, si la hay.</translation>
    </message>
    <message>
        <source>a file it needs cannot be found.</source>
        <translation>no se encuentra un archivo que necesita.</translation>
    </message>
    <message>
        <source>If the world is on a disk that is not mounted, mount the disk and open the world again.</source>
        <translation>Si el mundo está en un disco que no está montado, monte el disco y vuelva a abrir el mundo.</translation>
    </message>
    <message>
        <source>its data.plist is larger than a world description can be (%1 MB).</source>
        <translation>su data.plist es más grande de lo que puede ser la descripción de un mundo (%1&#xa0;MB).</translation>
    </message>
    <message>
        <source>The file is not one Vellisca wrote. Open a copy of the world saved earlier, if there is one.</source>
        <translation>El archivo no lo escribió Vellisca. Abra una copia del mundo guardada antes, si la hay.</translation>
    </message>
    <message>
        <source>you are not allowed to read it.</source>
        <translation>no tiene permiso para leerlo.</translation>
    </message>
    <message>
        <source>Ask the owner of the world to let you read it, or open a copy of it.</source>
        <translation>Pida al propietario del mundo que le deje leerlo, o abra una copia.</translation>
    </message>
    <message>
        <source>the disk could not be read.</source>
        <translation>no se pudo leer el disco.</translation>
    </message>
    <message>
        <source>Check the disk, then open the world again.</source>
        <translation>Compruebe el disco y vuelva a abrir el mundo.</translation>
    </message>
    <message>
        <source>it is not a world package.</source>
        <translation>no es un paquete de mundo.</translation>
    </message>
    <message>
        <source>A world is a folder whose name ends in “.vellisca”. Choose such a folder.</source>
        <translation>Un mundo es una carpeta cuyo nombre termina en «.vellisca». Elija una carpeta así.</translation>
    </message>
    <message>
        <source>its data.plist is not a file.</source>
        <translation>su data.plist no es un archivo.</translation>
    </message>
    <message>
        <source>Open a copy of the world saved earlier, if there is one.</source>
        <translation>Abra una copia del mundo guardada antes, si la hay.</translation>
    </message>
    <message>
        <source>there is not enough memory.</source>
        <translation>no hay memoria suficiente.</translation>
    </message>
    <message>
        <source>Close other programs, then open the world again.</source>
        <translation>Cierre otros programas y vuelva a abrir el mundo.</translation>
    </message>
    <message>
        <source>its name cannot be used on this system.</source>
        <translation>su nombre no se puede usar en este sistema.</translation>
    </message>
    <message>
        <source>Rename the world&apos;s folder, then open it again.</source>
        <translation>Cambie el nombre de la carpeta del mundo y vuelva a abrirlo.</translation>
    </message>
    <message>
        <source>The disk is full.</source>
        <translation>El disco está lleno.</translation>
    </message>
    <message>
        <source>Free some space and save again.</source>
        <translation>Libere espacio y vuelva a guardar.</translation>
    </message>
    <message>
        <source>The disk or the folder of the world is read-only.</source>
        <translation>El disco o la carpeta del mundo es de solo lectura.</translation>
    </message>
    <message>
        <source>Save the world in another place with Save As.</source>
        <translation>Guarde el mundo en otro lugar con Guardar como.</translation>
    </message>
    <message>
        <source>You are not allowed to write in the folder of the world.</source>
        <translation>No tiene permiso para escribir en la carpeta del mundo.</translation>
    </message>
    <message>
        <source>The disk could not be written.</source>
        <translation>No se pudo escribir en el disco.</translation>
    </message>
    <message>
        <source>Check the disk and save again, or save the world in another place with Save As.</source>
        <translation>Compruebe el disco y vuelva a guardar, o guarde el mundo en otro lugar con Guardar como.</translation>
    </message>
    <message>
        <source>The folder to save in, or a file of the world, cannot be found.</source>
        <translation>No se encuentra la carpeta donde guardar, o un archivo del mundo.</translation>
    </message>
    <message>
        <source>Check that the disk is mounted and save again, or save the world in another place with Save As.</source>
        <translation>Compruebe que el disco está montado y vuelva a guardar, o guarde el mundo en otro lugar con Guardar como.</translation>
    </message>
    <message>
        <source>An item of that name is already there.</source>
        <translation>Ya hay un elemento con ese nombre.</translation>
    </message>
    <message>
        <source>Save again under another name.</source>
        <translation>Vuelva a guardar con otro nombre.</translation>
    </message>
    <message>
        <source>The name cannot be used on this system.</source>
        <translation>El nombre no se puede usar en este sistema.</translation>
    </message>
    <message>
        <source>An item in the way is in use.</source>
        <translation>Un elemento que estorba está en uso.</translation>
    </message>
    <message>
        <source>Close what uses it and save again.</source>
        <translation>Cierre lo que lo usa y vuelva a guardar.</translation>
    </message>
    <message>
        <source>The world&apos;s description would be larger than a world can hold (%1 MB).</source>
        <translation>La descripción del mundo superaría lo que un mundo puede contener (%1&#xa0;MB).</translation>
    </message>
    <message>
        <source>Shorten the world&apos;s description and save again.</source>
        <translation>Acorte la descripción del mundo y vuelva a guardar.</translation>
    </message>
    <message>
        <source>There is not enough memory.</source>
        <translation>No hay memoria suficiente.</translation>
    </message>
    <message>
        <source>Close other programs and save again.</source>
        <translation>Cierre otros programas y vuelva a guardar.</translation>
    </message>
    <message>
        <source>something unexpected went wrong.</source>
        <translation>algo inesperado salió mal.</translation>
    </message>
    <message>
        <source>Try again. If it keeps failing, please report it with the details below.</source>
        <translation>Vuelva a intentarlo. Si sigue fallando, informe del problema con los detalles de abajo.</translation>
    </message>
    <message>
        <source>Something unexpected went wrong.</source>
        <translation>Algo inesperado salió mal.</translation>
    </message>
    <message>
        <source>Save again. If it keeps failing, please report it with the details below.</source>
        <translation>Vuelva a guardar. Si sigue fallando, informe del problema con los detalles de abajo.</translation>
    </message>
    <message>
        <source>If it is on a disk that is not mounted, mount the disk; if it was moved, open it where it is now.</source>
        <translation>Si está en un disco que no está montado, monte el disco; si se movió, ábralo donde esté ahora.</translation>
    </message>
    <message>
        <source>it is no longer at “%1”.</source>
        <translation>ya no está en «%1».</translation>
    </message>
    <message>
        <source>A world is a folder whose name ends in “.vellisca” and holds a data.plist. Choose such a folder.</source>
        <translation>Un mundo es una carpeta cuyo nombre termina en «.vellisca» y que contiene un data.plist. Elija una carpeta así.</translation>
    </message>
    <message>
        <source>it holds no data.plist, the file that describes a world.</source>
        <translation>no contiene ningún data.plist, el archivo que describe un mundo.</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2</source>
        <translation>No se puede abrir %1: %2</translation>
    </message>
    <message>
        <source>“%1”</source>
        <translation>«%1»</translation>
    </message>
    <message>
        <source>The world was not saved; a complete copy of it was kept at “%1”.</source>
        <translation>No se guardó el mundo; se conservó una copia completa en «%1».</translation>
    </message>
    <message>
        <source>the file cannot be found</source>
        <translation>no se encuentra el archivo</translation>
    </message>
    <message>
        <source>it is not a sound file</source>
        <translation>no es un archivo de sonido</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>no se puede leer el archivo</translation>
    </message>
    <message>
        <source>it is already one of the loop sounds</source>
        <translation>ya es uno de los sonidos en bucle</translation>
    </message>
    <message numerus="yes">
        <source>a world holds at most %n loop sounds</source>
        <translation>
            <numerusform>un mundo admite como máximo %n sonido en bucle</numerusform>
            <numerusform>un mundo admite como máximo %n sonidos en bucle</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>a world holds at most %n environment sounds</source>
        <translation>
            <numerusform>un mundo admite como máximo %n sonido de entorno</numerusform>
            <numerusform>un mundo admite como máximo %n sonidos de entorno</numerusform>
        </translation>
    </message>
    <message>
        <source>it cannot be played as a sound</source>
        <translation>no se puede reproducir como sonido</translation>
    </message>
    <message>
        <source>it is not a picture file</source>
        <translation>no es un archivo de imagen</translation>
    </message>
    <message>
        <source>The world</source>
        <translation>el mundo</translation>
    </message>
    <message numerus="yes">
        <source>None of the %n items is a world, so nothing was opened.</source>
        <translation>
            <numerusform>De %n elemento, ninguno es un mundo, así que no se abrió nada.</numerusform>
            <numerusform>Ninguno de los %n elementos es un mundo, así que no se abrió nada.</numerusform>
        </translation>
    </message>
    <message>
        <source>A world is a folder whose name ends in “.vellisca”.</source>
        <translation>Un mundo es una carpeta cuyo nombre termina en «.vellisca».</translation>
    </message>
    <message>
        <source>The changes kept from the last session cannot be restored: the copy that holds them is damaged.</source>
        <translation>No se pueden restaurar los cambios conservados de la última sesión: la copia que los contiene está dañada.</translation>
    </message>
    <message>
        <source>The changes kept from the last session cannot be restored: the copy that holds them cannot be read.</source>
        <translation>No se pueden restaurar los cambios conservados de la última sesión: no se puede leer la copia que los contiene.</translation>
    </message>
    <message>
        <source>The world opens as it was last saved.</source>
        <translation>El mundo se abre tal como se guardó por última vez.</translation>
    </message>
    <message>
        <source>A sound of the world could not be loaded.</source>
        <translation>No se pudo cargar un sonido del mundo.</translation>
    </message>
    <message numerus="yes">
        <source>%n sounds of the world could not be loaded.</source>
        <translation>
            <numerusform>No se pudo cargar %n sonido del mundo.</numerusform>
            <numerusform>No se pudieron cargar %n sonidos del mundo.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation>
            <numerusform>%1 y %n más</numerusform>
            <numerusform>%1 y %n más</numerusform>
        </translation>
    </message>
    <message>
        <source>A sound could not be found: %1.</source>
        <translation>No se encontró un sonido: %1.</translation>
    </message>
    <message numerus="yes">
        <source>%n sounds could not be found: %1.</source>
        <translation>
            <numerusform>No se encontró %n sonido: %1.</numerusform>
            <numerusform>No se encontraron %n sonidos: %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>Not playable as sound (not a sound format Vellisca reads, damaged, or not readable in time): %1.</source>
        <translation>No reproducibles como sonido (formato que Vellisca no lee, dañados o no legibles a tiempo): %1.</translation>
    </message>
    <message>
        <source>They stay in the world&apos;s lists and are kept when it is saved.</source>
        <translation>Siguen en las listas del mundo y se conservan al guardarlo.</translation>
    </message>
    <message numerus="yes">
        <source>Not loaded, beyond the %n sounds a list holds: %1.</source>
        <translation>
            <numerusform>No cargados, por encima del %n sonido que admite una lista: %1.</numerusform>
            <numerusform>No cargados, por encima de los %n sonidos que admite una lista: %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>The rest of the world plays.</source>
        <translation>El resto del mundo suena.</translation>
    </message>
    <message>
        <source>“%1” was not copied into the world&apos;s package: since the world was opened, a link or another file took its place.</source>
        <translation>«%1» no se copió en el paquete del mundo: desde que se abrió el mundo, un enlace u otro archivo ocupó su lugar.</translation>
    </message>
    <message numerus="yes">
        <source>%n files were not copied into the world&apos;s package: since the world was opened, links or other files took their place: %1.</source>
        <translation>
            <numerusform>No se copió %n archivo en el paquete del mundo: desde que se abrió el mundo, un enlace u otro archivo ocupó su lugar: %1.</numerusform>
            <numerusform>No se copiaron %n archivos en el paquete del mundo: desde que se abrió el mundo, enlaces u otros archivos ocuparon su lugar: %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>The rest of the world was saved, and it keeps their entries. Put the files back and save again.</source>
        <translation>El resto del mundo se guardó y conserva sus entradas. Vuelva a poner los archivos en su sitio y guarde de nuevo.</translation>
    </message>
    <message>
        <source>The newer copy from an interrupted save could not take the world&apos;s place; it stays at “%1”.</source>
        <translation>La copia más reciente de un guardado interrumpido no pudo ocupar el lugar del mundo; sigue en «%1».</translation>
    </message>
    <message>
        <source>Open it from there with Open World, or move it in place by hand.</source>
        <translation>Ábrala desde allí con Abrir mundo, o muévala a su sitio a mano.</translation>
    </message>
    <message>
        <source>The world was not saved; the copy on disk is unchanged.</source>
        <translation>No se guardó el mundo; la copia del disco no ha cambiado.</translation>
    </message>
    <message>
        <source>The world was not saved there.</source>
        <translation>No se guardó el mundo allí.</translation>
    </message>
    <message>
        <source>Nothing of it was unpacked. Ask whoever sent it to share the world again.</source>
        <translation>No se descomprimió nada. Pida a quien se lo envió que vuelva a compartir el mundo.</translation>
    </message>
    <message>
        <source>it is damaged, cut short, or holds no world.</source>
        <translation>está dañado, cortado o no contiene ningún mundo.</translation>
    </message>
    <message>
        <source>it holds what no world holds: a link, a device, or a path that leads out of the world.</source>
        <translation>contiene algo que ningún mundo contiene: un enlace, un dispositivo o una ruta que sale del mundo.</translation>
    </message>
    <message numerus="yes">
        <source>it unpacks to more than a world may hold (%L1 GB, %Ln files, and not much more than the file itself).</source>
        <translation>
            <numerusform>al descomprimirlo ocupa más de lo que admite un mundo (%L1&#xa0;GB, %Ln archivo y no mucho más que el propio archivo).</numerusform>
            <numerusform>al descomprimirlo ocupa más de lo que admite un mundo (%L1&#xa0;GB, %Ln archivos y no mucho más que el propio archivo).</numerusform>
        </translation>
    </message>
    <message>
        <source>the disk is full.</source>
        <translation>el disco está lleno.</translation>
    </message>
    <message>
        <source>Free some space and open it again.</source>
        <translation>Libere espacio y vuelva a abrirlo.</translation>
    </message>
    <message>
        <source>The world was not shared as “%1”: it is larger than a shared world may be (%2 GB).</source>
        <translation>No se compartió el mundo como «%1»: es más grande de lo que puede ser un mundo compartido (%2&#xa0;GB).</translation>
    </message>
    <message>
        <source>Share a world with fewer or shorter sounds.</source>
        <translation>Comparta un mundo con menos sonidos o más cortos.</translation>
    </message>
    <message>
        <source>The world was not shared as “%1”. %2</source>
        <translation>No se compartió el mundo como «%1». %2</translation>
    </message>
    <message>
        <source>Nothing was written. Choose another place and share it again.</source>
        <translation>No se escribió nada. Elija otro lugar y vuelva a compartirlo.</translation>
    </message>
    <message>
        <source>The world cannot be saved where it is; the copy on disk is unchanged.</source>
        <translation>El mundo no se puede guardar donde está; la copia del disco no ha cambiado.</translation>
    </message>
    <message>
        <source>Choose another place to save it.</source>
        <translation>Elija otro lugar para guardarlo.</translation>
    </message>
    <message>
        <source>No sound output could be opened, so Vellisca plays in silence. Check the sound settings of the desktop, then start Vellisca again.</source>
        <translation>No se pudo abrir ninguna salida de sonido, así que Vellisca suena en silencio. Compruebe la configuración de sonido del escritorio y vuelva a iniciar Vellisca.</translation>
    </message>
    <message>
        <source>Vellisca cannot keep a copy of your unsaved changes in “%1”, so they would be lost if it ended unexpectedly. Save the world to keep them.</source>
        <translation>Vellisca no puede conservar una copia de sus cambios sin guardar en «%1», así que se perderían si se cerrara de forma inesperada. Guarde el mundo para conservarlos.</translation>
    </message>
    <message>
        <source>Vellisca cannot set itself to start at login: “%1” cannot be written.</source>
        <translation>Vellisca no puede configurarse para iniciarse al iniciar sesión: no se puede escribir «%1».</translation>
    </message>
    <message>
        <source>Vellisca cannot stop starting at login: “%1” cannot be removed.</source>
        <translation>Vellisca no puede dejar de iniciarse al iniciar sesión: no se puede eliminar «%1».</translation>
    </message>
    <message>
        <source>Check that you may write to that folder, or change it in your desktop’s settings.</source>
        <translation>Compruebe que puede escribir en esa carpeta, o cámbielo en la configuración de su escritorio.</translation>
    </message>
    <message>
        <source>This file was not added:</source>
        <translation>No se añadió este archivo:</translation>
    </message>
    <message>
        <source>These files were not added:</source>
        <translation>No se añadieron estos archivos:</translation>
    </message>
    <message numerus="yes">
        <source>A world holds at most %n groups. Remove a group to make room for a new one.</source>
        <translation>
            <numerusform>Un mundo admite como máximo %n grupo. Quítelo para dejar sitio a uno nuevo.</numerusform>
            <numerusform>Un mundo admite como máximo %n grupos. Quite un grupo para dejar sitio a uno nuevo.</numerusform>
        </translation>
    </message>
    <message>
        <source>the file is damaged or incomplete</source>
        <translation>el archivo está dañado o incompleto</translation>
    </message>
    <message>
        <source>it is not a kind of picture Vellisca reads</source>
        <translation>no es un tipo de imagen que Vellisca lea</translation>
    </message>
    <message>
        <source>Vellisca cannot read this kind of picture (%1)</source>
        <translation>Vellisca no puede leer este tipo de imagen (%1)</translation>
    </message>
    <message>
        <source>the picture is too large (%1 × %2 pixels; at most %3 megapixels are read in this format)</source>
        <translation>la imagen es demasiado grande (%1 × %2 píxeles; en este formato se leen como máximo %3 megapíxeles)</translation>
    </message>
    <message>
        <source>This picture was not used:
%1: %2. The world’s picture is unchanged.</source>
        <translation>No se usó esta imagen:
%1: %2. La imagen del mundo no ha cambiado.</translation>
    </message>
</context>
<context>
    <name>AppMenus</name>
    <message>
        <source>Silent</source>
        <translation>Silencio</translation>
    </message>
    <message>
        <source>Full Volume</source>
        <translation>Volumen máximo</translation>
    </message>
    <message>
        <source>Level %1</source>
        <translation>Nivel %1</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Archivo</translation>
    </message>
    <message>
        <source>&amp;New World</source>
        <translation>Mundo &amp;nuevo</translation>
    </message>
    <message>
        <source>&amp;Open…</source>
        <translation>&amp;Abrir…</translation>
    </message>
    <message>
        <source>Open &amp;Known World</source>
        <translation>Abrir mundo &amp;conocido</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Guardar</translation>
    </message>
    <message>
        <source>Save &amp;As…</source>
        <translation>Guardar c&amp;omo…</translation>
    </message>
    <message>
        <source>Ctrl+Shift+S</source>
        <translation>Ctrl+Shift+S</translation>
    </message>
    <message>
        <source>E&amp;xport Audio…</source>
        <translation>E&amp;xportar audio…</translation>
    </message>
    <message>
        <source>S&amp;hare World as File…</source>
        <translation>Co&amp;mpartir mundo como archivo…</translation>
    </message>
    <message>
        <source>&amp;Close Window</source>
        <translation>C&amp;errar ventana</translation>
    </message>
    <message>
        <source>Ctrl+W</source>
        <translation>Ctrl+W</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Editar</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Deshacer</translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation>Ctrl+Z</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Rehacer</translation>
    </message>
    <message>
        <source>Ctrl+Shift+Z</source>
        <translation>Ctrl+Shift+Z</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>Cor&amp;tar</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copiar</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Pegar</translation>
    </message>
    <message>
        <source>C&amp;lear</source>
        <translation>&amp;Borrar</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Seleccionar todo</translation>
    </message>
    <message>
        <source>Pr&amp;eferences…</source>
        <translation>Pre&amp;ferencias…</translation>
    </message>
    <message>
        <source>Ctrl+,</source>
        <translation>Ctrl+,</translation>
    </message>
    <message>
        <source>&amp;World</source>
        <translation>&amp;Mundo</translation>
    </message>
    <message>
        <source>World &amp;Info</source>
        <translation>&amp;Información del mundo</translation>
    </message>
    <message>
        <source>Ctrl+I</source>
        <translation>Ctrl+I</translation>
    </message>
    <message>
        <source>World &amp;Editor</source>
        <translation>&amp;Editor de mundos</translation>
    </message>
    <message>
        <source>Ctrl+E</source>
        <translation>Ctrl+E</translation>
    </message>
    <message>
        <source>&amp;Live View</source>
        <translation>&amp;Vista en directo</translation>
    </message>
    <message>
        <source>Ctrl+L</source>
        <translation>Ctrl+L</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pausa</translation>
    </message>
    <message>
        <source>Play or Pause</source>
        <translation>Reproducir o pausar</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pausa</translation>
    </message>
    <message>
        <source>&amp;Volume</source>
        <translation>&amp;Volumen</translation>
    </message>
    <message>
        <source>Volume &amp;Up</source>
        <translation>&amp;Subir volumen</translation>
    </message>
    <message>
        <source>Ctrl+Up</source>
        <translation>Ctrl+Up</translation>
    </message>
    <message>
        <source>Volume &amp;Down</source>
        <translation>&amp;Bajar volumen</translation>
    </message>
    <message>
        <source>Ctrl+Down</source>
        <translation>Ctrl+Down</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>Ay&amp;uda</translation>
    </message>
    <message>
        <source>&amp;Creating a World</source>
        <translation>&amp;Crear un mundo</translation>
    </message>
    <message>
        <source>&amp;About Vellisca</source>
        <translation>&amp;Acerca de Vellisca</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volumen</translation>
    </message>
    <message>
        <source>No Known Worlds</source>
        <translation>Ningún mundo conocido</translation>
    </message>
</context>
<context>
    <name>AppShell</name>
    <message>
        <source>Share World as File</source>
        <translation>Compartir mundo como archivo</translation>
    </message>
    <message>
        <source>Shared worlds (*.%1)</source>
        <translation>Mundos compartidos (*.%1)</translation>
    </message>
    <message>
        <source>Sharing “%1”…</source>
        <translation>Compartiendo «%1»…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>AudioExport</name>
    <message>
        <source>An export is already under way.</source>
        <translation>Ya hay una exportación en curso.</translation>
    </message>
    <message>
        <source>The renderer vellisca-render was not found.</source>
        <translation>No se encontró el renderizador vellisca-render.</translation>
    </message>
    <message>
        <source>The folder %1 cannot be written to.</source>
        <translation>No se puede escribir en la carpeta %1.</translation>
    </message>
    <message>
        <source>The world could not be prepared for the export: %1.</source>
        <translation>No se pudo preparar el mundo para la exportación: %1.</translation>
    </message>
    <message>
        <source>The renderer could not be started: %1</source>
        <translation>No se pudo iniciar el renderizador: %1</translation>
    </message>
    <message>
        <source>it ended with status %1</source>
        <translation>terminó con el código %1</translation>
    </message>
    <message>
        <source>it crashed</source>
        <translation>se bloqueó</translation>
    </message>
    <message>
        <source>The export failed: %1</source>
        <translation>La exportación falló: %1</translation>
    </message>
    <message>
        <source>The export could not be put in place: %1</source>
        <translation>No se pudo colocar el archivo exportado: %1</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>sleep timer %1 min left</source>
        <translation>temporizador de apagado: quedan %1&#xa0;min</translation>
    </message>
    <message>
        <source>sleep timer %1 s left</source>
        <translation>temporizador de apagado: quedan %1&#xa0;s</translation>
    </message>
    <message>
        <source>No world</source>
        <translation>Ningún mundo</translation>
    </message>
    <message>
        <source>sleep timer off</source>
        <translation>temporizador de apagado desactivado</translation>
    </message>
    <message>
        <source>%1: %2, volume %3, %4</source>
        <translation>%1: %2, volumen %3, %4</translation>
    </message>
    <message>
        <source>the running Vellisca does not know --%1: restart the running Vellisca.</source>
        <translation>el Vellisca en ejecución no conoce --%1: reinícielo.</translation>
    </message>
    <message>
        <source>no Vellisca is running.</source>
        <translation>no hay ningún Vellisca en ejecución.</translation>
    </message>
    <message>
        <source>--headless takes no request: it starts a player of its own.</source>
        <translation>--headless no admite peticiones: inicia un reproductor propio.</translation>
    </message>
    <message>
        <source>--json goes with --status.</source>
        <translation>--json va con --status.</translation>
    </message>
    <message>
        <source>one request at a time: %1.</source>
        <translation>una sola petición cada vez: %1.</translation>
    </message>
    <message>
        <source>--%1 takes no world: “%2”.</source>
        <translation>--%1 no admite ningún mundo: «%2».</translation>
    </message>
    <message>
        <source>--volume takes a whole number from 0 to 100, not “%1”.</source>
        <translation>--volume admite un número entero de 0 a 100, no «%1».</translation>
    </message>
    <message>
        <source>--sleep takes a whole number of minutes from 0 (off) to %1, not “%2”.</source>
        <translation>--sleep admite un número entero de minutos de 0 (desactivado) a %1, no «%2».</translation>
    </message>
</context>
<context>
    <name>EnvironmentSoundsTab</name>
    <message>
        <source>Rename Group</source>
        <translation>Cambio de nombre del grupo</translation>
    </message>
    <message>
        <source>New Group</source>
        <translation>Grupo nuevo</translation>
    </message>
    <message>
        <source>Remove Sounds</source>
        <translation>Quitar sonidos</translation>
    </message>
</context>
<context>
    <name>Errors</name>
    <message>
        <source>Error Opening World</source>
        <translation>No se pudo abrir el mundo.</translation>
    </message>
    <message>
        <source>Error Saving World</source>
        <translation>No se pudo guardar el mundo.</translation>
    </message>
</context>
<context>
    <name>ExportAudioDialog</name>
    <message>
        <source>Estimating the time left…</source>
        <translation>Calculando el tiempo restante…</translation>
    </message>
    <message>
        <source>About %1 min %2 s left</source>
        <translation>Quedan unos %1&#xa0;min %2&#xa0;s</translation>
    </message>
    <message>
        <source>About %1 s left</source>
        <translation>Quedan unos %1&#xa0;s</translation>
    </message>
    <message>
        <source>Export Audio</source>
        <translation>Exportar audio</translation>
    </message>
    <message>
        <source>&amp;Length:</source>
        <translation>&amp;Duración:</translation>
    </message>
    <message>
        <source>WAV (32-bit float)</source>
        <translation>WAV (coma flotante de 32&#xa0;bits)</translation>
    </message>
    <message>
        <source>FLAC (24-bit)</source>
        <translation>FLAC (24&#xa0;bits)</translation>
    </message>
    <message>
        <source>&amp;Format:</source>
        <translation>&amp;Formato:</translation>
    </message>
    <message>
        <source>&amp;Choose…</source>
        <translation>Ele&amp;gir…</translation>
    </message>
    <message>
        <source>F&amp;ile:</source>
        <translation>Arc&amp;hivo:</translation>
    </message>
    <message>
        <source>&amp;Export</source>
        <translation>&amp;Exportar</translation>
    </message>
    <message>
        <source>Untitled World</source>
        <translation>Mundo sin título</translation>
    </message>
    <message>
        <source>minutes, or h:mm; at most %1 min (%2)</source>
        <translation>minutos, o h:mm; como máximo %1&#xa0;min (%2)</translation>
    </message>
    <message>
        <source>longer than a %1 file holds: at most %2 min (%3)</source>
        <translation>más de lo que cabe en un archivo %1: como máximo %2&#xa0;min (%3)</translation>
    </message>
    <message>
        <source>FLAC files (*.flac)</source>
        <translation>Archivos FLAC (*.flac)</translation>
    </message>
    <message>
        <source>WAV files (*.wav)</source>
        <translation>Archivos WAV (*.wav)</translation>
    </message>
    <message>
        <source>The export was cancelled.</source>
        <translation>Se canceló la exportación.</translation>
    </message>
</context>
<context>
    <name>GetInfoWindow</name>
    <message>
        <source>World Info</source>
        <translation>Información del mundo</translation>
    </message>
    <message>
        <source>World picture</source>
        <translation>Imagen del mundo</translation>
    </message>
    <message>
        <source>The world&apos;s picture; Space pauses or plays the world</source>
        <translation>La imagen del mundo; la barra espaciadora pausa o reproduce el mundo</translation>
    </message>
    <message>
        <source>Show or hide the world&apos;s texts</source>
        <translation>Mostrar u ocultar los textos del mundo</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Shows or hides the name, author and description over the picture</source>
        <translation>Muestra u oculta el nombre, el autor y la descripción sobre la imagen</translation>
    </message>
</context>
<context>
    <name>HeadlessShell</name>
    <message>
        <source>No world to play: waiting for one (vellisca --open WORLD).</source>
        <translation>Ningún mundo que reproducir: esperando uno (vellisca --open MUNDO).</translation>
    </message>
    <message>
        <source>Vellisca is running already: quit it first (vellisca --quit).</source>
        <translation>Vellisca ya se está ejecutando: ciérrelo primero (vellisca --quit).</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>Help page</source>
        <translation>Página de ayuda</translation>
    </message>
</context>
<context>
    <name>LiveTimelineView</name>
    <message>
        <source>one after another</source>
        <translation>uno tras otro</translation>
    </message>
    <message>
        <source>group</source>
        <translation>grupo</translation>
    </message>
    <message>
        <source>sound</source>
        <translation>sonido</translation>
    </message>
    <message>
        <source>Live view of the playing world</source>
        <translation>Vista en directo del mundo en reproducción</translation>
    </message>
    <message>
        <source>The last minute and the next of every lane of the world: what played, what plays next</source>
        <translation>El último minuto y el siguiente de cada pista del mundo: lo que ha sonado y lo que sonará</translation>
    </message>
    <message>
        <source>The world has no sounds to play.</source>
        <translation>El mundo no tiene sonidos que reproducir.</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>Nivel</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>Reproduciendo</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Detenido</translation>
    </message>
    <message>
        <source>now</source>
        <translation>ahora</translation>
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
        <translation>%1&#xa0;%</translation>
    </message>
</context>
<context>
    <name>LiveViewWindow</name>
    <message>
        <source>Live View</source>
        <translation>Vista en directo</translation>
    </message>
</context>
<context>
    <name>LiveWorld</name>
    <message>
        <source>file not found</source>
        <translation>archivo no encontrado</translation>
    </message>
    <message>
        <source>not a sound that plays</source>
        <translation>no es un sonido reproducible</translation>
    </message>
    <message>
        <source>Loop sounds</source>
        <translation>Sonidos en bucle</translation>
    </message>
    <message>
        <source>No loop sound can play</source>
        <translation>Ningún sonido en bucle puede sonar</translation>
    </message>
    <message>
        <source>Untitled group</source>
        <translation>Grupo sin nombre</translation>
    </message>
    <message>
        <source>The group has no sounds</source>
        <translation>El grupo no tiene sonidos</translation>
    </message>
    <message>
        <source>None of its sounds can play (%1)</source>
        <translation>Ninguno de sus sonidos puede sonar (%1)</translation>
    </message>
</context>
<context>
    <name>LoopSeamCheck</name>
    <message>
        <source>It gaps where it loops: %1 ms of silence at its end and %2 ms at its start.</source>
        <translation>Deja un hueco al repetirse: %1&#xa0;ms de silencio al final y %2&#xa0;ms al principio.</translation>
    </message>
    <message>
        <source>It gaps where it loops: %1 ms of silence at its end.</source>
        <translation>Deja un hueco al repetirse: %1&#xa0;ms de silencio al final.</translation>
    </message>
    <message>
        <source>It gaps where it loops: %1 ms of silence at its start.</source>
        <translation>Deja un hueco al repetirse: %1&#xa0;ms de silencio al principio.</translation>
    </message>
    <message>
        <source>It may click where it loops: the step from its last sample to its first is %1 times the largest step near the join.</source>
        <translation>Puede chasquear al repetirse: el salto de su última muestra a la primera es %1 veces el mayor salto cerca de la unión.</translation>
    </message>
    <message>
        <source>It may click where it loops: its last sample is far from its first.</source>
        <translation>Puede chasquear al repetirse: su última muestra está lejos de la primera.</translation>
    </message>
    <message>
        <source>Its end joins its start smoothly.</source>
        <translation>Su final enlaza suavemente con su principio.</translation>
    </message>
    <message>
        <source>It could not be read (status %1).</source>
        <translation>No se pudo leer (código %1).</translation>
    </message>
</context>
<context>
    <name>LoopSoundsTab</name>
    <message>
        <source>longer than “%1” (%2 s)</source>
        <translation>más largo que «%1» (%2&#xa0;s)</translation>
    </message>
    <message>
        <source>Remove Loop Sounds</source>
        <translation>Quitar sonidos en bucle</translation>
    </message>
</context>
<context>
    <name>Misc</name>
    <message>
        <source>Environment Sound Group Name</source>
        <translation>Grupo %1</translation>
    </message>
    <message>
        <source>No Picture File Selected</source>
        <translation>Ningún archivo de imagen elegido</translation>
    </message>
    <message>
        <source>Untitled SaveAs Filename</source>
        <translation>Mundo sin título</translation>
    </message>
    <message>
        <source>World Info</source>
        <translation>Información de %1</translation>
    </message>
    <message>
        <source>Untitled World Info</source>
        <translation>Información del mundo</translation>
    </message>
    <message>
        <source>Select a picture file to represent this world</source>
        <translation>Elegir un archivo de imagen que represente este mundo</translation>
    </message>
    <message>
        <source>Select Looping Sound Files</source>
        <translation>Elegir archivos de sonidos en bucle</translation>
    </message>
    <message>
        <source>Select Environment Sound Files</source>
        <translation>Elegir archivos de sonidos de entorno</translation>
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
        <translation>Suelte aquí un archivo de imagen</translation>
    </message>
</context>
<context>
    <name>PlaybackControl</name>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pausa</translation>
    </message>
    <message>
        <source>&amp;Play</source>
        <translation>&amp;Reproducir</translation>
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
        <translation>Preferencias</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>Sonido</translation>
    </message>
    <message>
        <source>&amp;Output device:</source>
        <translation>Dispositivo de &amp;salida:</translation>
    </message>
    <message>
        <source>Fades</source>
        <translation>Fundidos</translation>
    </message>
    <message>
        <source>World fades &amp;in over:</source>
        <translation>Fundido de &amp;entrada del mundo:</translation>
    </message>
    <message>
        <source>World fades o&amp;ut over:</source>
        <translation>Fundido de sali&amp;da del mundo:</translation>
    </message>
    <message>
        <source>&amp;Sleep timer fades over:</source>
        <translation>Fundido del &amp;temporizador de apagado:</translation>
    </message>
    <message>
        <source>Starting</source>
        <translation>Inicio</translation>
    </message>
    <message>
        <source>Play the &amp;last world when Vellisca starts</source>
        <translation>Reproducir el ú&amp;ltimo mundo al iniciar Vellisca</translation>
    </message>
    <message>
        <source>Show the world’s info &amp;window when Vellisca starts</source>
        <translation>Mostrar la &amp;ventana de información del mundo al iniciar Vellisca</translation>
    </message>
    <message>
        <source>Start Vellisca when I log i&amp;n</source>
        <translation>I&amp;niciar Vellisca al iniciar sesión</translation>
    </message>
    <message>
        <source>Follow the system default</source>
        <translation>Usar el predeterminado del sistema</translation>
    </message>
    <message>
        <source>%1 (not connected: the default plays)</source>
        <translation>%1 (no conectado: suena el predeterminado)</translation>
    </message>
</context>
<context>
    <name>RemoteClient</name>
    <message>
        <source>The socket path “%1” is too long.</source>
        <translation>La ruta del socket «%1» es demasiado larga.</translation>
    </message>
    <message>
        <source>“%1” cannot be reached: %2</source>
        <translation>No se puede contactar con «%1»: %2</translation>
    </message>
    <message>
        <source>Another Vellisca holds “%1” but does not listen at “%2”.</source>
        <translation>Otro Vellisca tiene «%1» pero no escucha en «%2».</translation>
    </message>
    <message>
        <source>“%1” is another user’s.</source>
        <translation>«%1» pertenece a otro usuario.</translation>
    </message>
    <message>
        <source>The running Vellisca does not take the request.</source>
        <translation>El Vellisca en ejecución no acepta la petición.</translation>
    </message>
    <message>
        <source>The running Vellisca does not answer.</source>
        <translation>El Vellisca en ejecución no responde.</translation>
    </message>
    <message>
        <source>The running Vellisca ended the connection in the middle of its answer.</source>
        <translation>El Vellisca en ejecución cortó la conexión a mitad de su respuesta.</translation>
    </message>
    <message>
        <source>The running Vellisca’s answer is too long.</source>
        <translation>La respuesta del Vellisca en ejecución es demasiado larga.</translation>
    </message>
    <message>
        <source>The running Vellisca’s answer cannot be read.</source>
        <translation>No se puede leer la respuesta del Vellisca en ejecución.</translation>
    </message>
    <message>
        <source>The running Vellisca did not take the world.</source>
        <translation>El Vellisca en ejecución no aceptó el mundo.</translation>
    </message>
</context>
<context>
    <name>RemoteControl</name>
    <message>
        <source>The world has no sound that can play.</source>
        <translation>El mundo no tiene ningún sonido que pueda reproducirse.</translation>
    </message>
    <message>
        <source>The volume is a whole number from 0 to 100.</source>
        <translation>El volumen es un número entero de 0 a 100.</translation>
    </message>
    <message>
        <source>The sleep timer takes a whole number of minutes from 0 to %1.</source>
        <translation>El temporizador de apagado admite un número entero de minutos de 0 a %1.</translation>
    </message>
    <message>
        <source>Vellisca is quitting.</source>
        <translation>Vellisca se está cerrando.</translation>
    </message>
</context>
<context>
    <name>ShellDialogs</name>
    <message>
        <source>Worlds (*.%1 *.%2)</source>
        <translation>Mundos (*.%1 *.%2)</translation>
    </message>
    <message>
        <source>“%1” already exists. Do you want to replace it?</source>
        <translation>«%1» ya existe. ¿Quiere reemplazarlo?</translation>
    </message>
    <message>
        <source>A world with the same name already exists in “%1”. Replacing it will overwrite its contents.</source>
        <translation>Ya existe un mundo con el mismo nombre en «%1». Si lo reemplaza, se sobrescribirá su contenido.</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Reemplazar</translation>
    </message>
    <message>
        <source>Open World</source>
        <translation>Abrir mundo</translation>
    </message>
    <message>
        <source>Save World As</source>
        <translation>Guardar mundo como</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Guardar</translation>
    </message>
    <message>
        <source>Do you want to save the changes you made in “%1” before quitting?</source>
        <translation>¿Quiere guardar los cambios hechos en «%1» antes de salir?</translation>
    </message>
    <message>
        <source>Do you want to save the changes you made in “%1”?</source>
        <translation>¿Quiere guardar los cambios hechos en «%1»?</translation>
    </message>
    <message>
        <source>Your changes will be lost if you don’t save them.</source>
        <translation>Si no los guarda, se perderán los cambios.</translation>
    </message>
    <message>
        <source>Don’t Save</source>
        <translation>No guardar</translation>
    </message>
    <message>
        <source>Vellisca ended without saving the changes you made in “%1”.</source>
        <translation>Vellisca se cerró sin guardar los cambios hechos en «%1».</translation>
    </message>
    <message>
        <source>The changes were kept on %1. Restore them to go on with them as unsaved changes, or discard them.</source>
        <translation>Los cambios se conservaron el %1. Restáurelos para seguir con ellos como cambios sin guardar, o descártelos.</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restaurar</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Descartar</translation>
    </message>
    <message>
        <source>A newer copy of “%1” was found, left by a save that was cut short.</source>
        <translation>Se encontró una copia más reciente de «%1», dejada por un guardado interrumpido.</translation>
    </message>
    <message>
        <source>The copy is at “%1”. Open it to put it in the world&apos;s place, or keep the world as it is; the copy then stays where it is.</source>
        <translation>La copia está en «%1». Ábrala para que ocupe el lugar del mundo, o conserve el mundo como está; la copia se queda entonces donde está.</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Conservar</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>XDG_RUNTIME_DIR is not an absolute path</source>
        <translation>XDG_RUNTIME_DIR no es una ruta absoluta</translation>
    </message>
    <message>
        <source>“%1” cannot be made: %2</source>
        <translation>No se puede crear «%1»: %2</translation>
    </message>
    <message>
        <source>“%1” cannot be examined: %2</source>
        <translation>No se puede examinar «%1»: %2</translation>
    </message>
    <message>
        <source>“%1” is a link</source>
        <translation>«%1» es un enlace</translation>
    </message>
    <message>
        <source>“%1” is not a folder</source>
        <translation>«%1» no es una carpeta</translation>
    </message>
    <message>
        <source>“%1” belongs to another user (user ID %2)</source>
        <translation>«%1» pertenece a otro usuario (ID de usuario %2)</translation>
    </message>
    <message>
        <source>“%1” has mode %2, not 0700</source>
        <translation>«%1» tiene el modo %2, no 0700</translation>
    </message>
    <message>
        <source>No private runtime folder: %1. Vellisca runs without its single instance, so a later launch starts another one.</source>
        <translation>No hay carpeta privada de ejecución: %1. Vellisca funciona sin su instancia única, así que un inicio posterior abrirá otra.</translation>
    </message>
    <message>
        <source>The lock “%1” cannot be made.</source>
        <translation>No se puede crear el bloqueo «%1».</translation>
    </message>
    <message>
        <source>Another Vellisca (process %1) holds “%2” but cannot be reached at “%3”. Quit it, or end process %1, and start Vellisca again.</source>
        <translation>Otro Vellisca (proceso %1) tiene «%2» pero no se le puede contactar en «%3». Ciérrelo, o termine el proceso %1, y vuelva a iniciar Vellisca.</translation>
    </message>
    <message>
        <source>Another process holds “%1” but cannot be reached at “%2”.</source>
        <translation>Otro proceso tiene «%1» pero no se le puede contactar en «%2».</translation>
    </message>
    <message>
        <source>Another Vellisca is running but does not answer.</source>
        <translation>Otro Vellisca se está ejecutando pero no responde.</translation>
    </message>
    <message>
        <source>“%1” is another user’s.</source>
        <translation>«%1» pertenece a otro usuario.</translation>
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
        <translation>1 minuto</translation>
    </message>
    <message numerus="yes">
        <source>%n Minutes</source>
        <translation>
            <numerusform>%n minuto</numerusform>
            <numerusform>%n minutos</numerusform>
        </translation>
    </message>
    <message>
        <source>Sleep Timer</source>
        <translation>Temporizador de apagado</translation>
    </message>
    <message>
        <source>Stop playing after this many minutes:</source>
        <translation>Detener la reproducción tras estos minutos:</translation>
    </message>
    <message>
        <source>Sleep &amp;Timer</source>
        <translation>&amp;Temporizador de apagado</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Desactivado</translation>
    </message>
    <message>
        <source>Custom…</source>
        <translation>Personalizado…</translation>
    </message>
    <message>
        <source>%1 (%2 left)</source>
        <translation>%1 (quedan %2)</translation>
    </message>
    <message>
        <source>Custom: %1 (%2 left)</source>
        <translation>Personalizado: %1 (quedan %2)</translation>
    </message>
    <message>
        <source>Sleep timer: %1 left</source>
        <translation>Temporizador de apagado: quedan %1</translation>
    </message>
</context>
<context>
    <name>SoundListModel</name>
    <message>
        <source>Missing: no file at “%1”.</source>
        <translation>Falta: no hay ningún archivo en «%1».</translation>
    </message>
    <message>
        <source>Missing: the file at “%1” does not play as a sound.</source>
        <translation>Falta: el archivo en «%1» no se reproduce como sonido.</translation>
    </message>
    <message>
        <source>Loop sound</source>
        <translation>Sonido en bucle</translation>
    </message>
    <message>
        <source>Group or sound</source>
        <translation>Grupo o sonido</translation>
    </message>
</context>
<context>
    <name>SoundsTab</name>
    <message>
        <source>Add Sounds</source>
        <translation>Añadir sonidos</translation>
    </message>
    <message>
        <source>Slider Change</source>
        <translation>Cambio del deslizador</translation>
    </message>
</context>
<context>
    <name>Status</name>
    <message>
        <source>no error</source>
        <translation>sin errores</translation>
    </message>
    <message>
        <source>damaged property list</source>
        <translation>lista de propiedades dañada</translation>
    </message>
    <message>
        <source>input/output error</source>
        <translation>error de entrada/salida</translation>
    </message>
    <message>
        <source>disk full</source>
        <translation>disco lleno</translation>
    </message>
    <message>
        <source>not found</source>
        <translation>no encontrado</translation>
    </message>
    <message>
        <source>not a valid name</source>
        <translation>nombre no válido</translation>
    </message>
    <message>
        <source>in use or not empty</source>
        <translation>en uso o no vacío</translation>
    </message>
    <message>
        <source>name already in use</source>
        <translation>nombre ya en uso</translation>
    </message>
    <message>
        <source>invalid argument</source>
        <translation>argumento no válido</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>permiso denegado</translation>
    </message>
    <message>
        <source>read-only</source>
        <translation>solo lectura</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>memoria insuficiente</translation>
    </message>
    <message>
        <source>not a folder</source>
        <translation>no es una carpeta</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>no es un archivo normal</translation>
    </message>
    <message>
        <source>file too large</source>
        <translation>archivo demasiado grande</translation>
    </message>
    <message>
        <source>not a sound</source>
        <translation>no es un sonido</translation>
    </message>
    <message>
        <source>sound took too long to open</source>
        <translation>el sonido tardó demasiado en abrirse</translation>
    </message>
    <message>
        <source>too many sounds playing</source>
        <translation>demasiados sonidos sonando</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>cancelado</translation>
    </message>
    <message>
        <source>damaged world archive</source>
        <translation>archivo comprimido de mundo dañado</translation>
    </message>
    <message>
        <source>world archive with unsafe items</source>
        <translation>archivo comprimido de mundo con elementos inseguros</translation>
    </message>
    <message>
        <source>world archive too large</source>
        <translation>archivo comprimido de mundo demasiado grande</translation>
    </message>
    <message>
        <source>unexpected error</source>
        <translation>error inesperado</translation>
    </message>
    <message>
        <source>%1 (status %2)</source>
        <translation>%1 (código %2)</translation>
    </message>
</context>
<context>
    <name>WorldEditorWindow</name>
    <message>
        <source>World Editor</source>
        <translation>Editor de mundos</translation>
    </message>
    <message>
        <source>&amp;Loop Sounds</source>
        <translation>Sonidos en &amp;bucle</translation>
    </message>
    <message>
        <source>Loop sounds play one after another without a pause, cross-faded. Drop sound files here; double-click a sound to hear it, with the rest of the world turned down.</source>
        <translation>Los sonidos en bucle suenan uno tras otro sin pausa, con fundido cruzado. Suelte aquí archivos de sonido; haga doble clic en un sonido para oírlo con el resto del mundo bajado.</translation>
    </message>
    <message>
        <source>Loop sounds</source>
        <translation>Sonidos en bucle</translation>
    </message>
    <message>
        <source>The loop sounds of the world. Drop sound files here; double-click a sound to hear it, with the rest of the world turned down.</source>
        <translation>Los sonidos en bucle del mundo. Suelte aquí archivos de sonido; haga doble clic en un sonido para oírlo con el resto del mundo bajado.</translation>
    </message>
    <message>
        <source>A&amp;dd Sounds…</source>
        <translation>Añadir &amp;sonidos…</translation>
    </message>
    <message>
        <source>Choose sound files to add as loop sounds</source>
        <translation>Elegir archivos de sonido para añadirlos como sonidos en bucle</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Quitar</translation>
    </message>
    <message>
        <source>Remove the selected loop sounds</source>
        <translation>Quitar los sonidos en bucle seleccionados</translation>
    </message>
    <message>
        <source>Selected loop sound</source>
        <translation>Sonido en bucle seleccionado</translation>
    </message>
    <message>
        <source>V&amp;olume</source>
        <translation>V&amp;olumen</translation>
    </message>
    <message>
        <source>Volume of the selected loop sound</source>
        <translation>Volumen del sonido en bucle seleccionado</translation>
    </message>
    <message>
        <source>How loud the selected loop sound plays, from 0 to 100 percent.</source>
        <translation>El volumen al que suena el sonido en bucle seleccionado, de 0 a 100&#xa0;%.</translation>
    </message>
    <message>
        <source>Volume of the selected loop sound in percent</source>
        <translation>Volumen del sonido en bucle seleccionado, en porcentaje</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>All loop sounds</source>
        <translation>Todos los sonidos en bucle</translation>
    </message>
    <message>
        <source>Cross-f&amp;ade</source>
        <translation>&amp;Fundido cruzado</translation>
    </message>
    <message>
        <source>Cross-fade in seconds</source>
        <translation>Fundido cruzado en segundos</translation>
    </message>
    <message>
        <source>How long two loop sounds overlap when one gives way to the next.</source>
        <translation>Cuánto se solapan dos sonidos en bucle cuando uno da paso al siguiente.</translation>
    </message>
    <message>
        <source>s</source>
        <translation>s</translation>
    </message>
    <message>
        <source>Cross-fade warning</source>
        <translation>Aviso sobre el fundido cruzado</translation>
    </message>
    <message>
        <source>How long two loop sounds overlap when one gives way to the next, in seconds.</source>
        <translation>Cuánto se solapan dos sonidos en bucle cuando uno da paso al siguiente, en segundos.</translation>
    </message>
    <message>
        <source>E&amp;nvironment Sounds</source>
        <translation>Sonidos de en&amp;torno</translation>
    </message>
    <message>
        <source>Environment sounds play now and then. A group plays one of its sounds at a time. Drop sound files on a group or beside the groups; drag sounds between groups.</source>
        <translation>Los sonidos de entorno suenan de vez en cuando. Un grupo reproduce uno de sus sonidos cada vez. Suelte archivos de sonido sobre un grupo o junto a los grupos; arrastre sonidos entre grupos.</translation>
    </message>
    <message>
        <source>Environment sounds and groups</source>
        <translation>Sonidos de entorno y grupos</translation>
    </message>
    <message>
        <source>The groups and environment sounds of the world. Drop sound files on a group or beside the groups; drag sounds between groups.</source>
        <translation>Los grupos y los sonidos de entorno del mundo. Suelte archivos de sonido sobre un grupo o junto a los grupos; arrastre sonidos entre grupos.</translation>
    </message>
    <message>
        <source>Choose sound files to add to the selected group</source>
        <translation>Elegir archivos de sonido para añadirlos al grupo seleccionado</translation>
    </message>
    <message>
        <source>New &amp;Group</source>
        <translation>Gru&amp;po nuevo</translation>
    </message>
    <message>
        <source>Add a group of environment sounds</source>
        <translation>Añadir un grupo de sonidos de entorno</translation>
    </message>
    <message>
        <source>Remove the selected groups and sounds</source>
        <translation>Quitar los grupos y sonidos seleccionados</translation>
    </message>
    <message>
        <source>Volume of the selected sound</source>
        <translation>Volumen del sonido seleccionado</translation>
    </message>
    <message>
        <source>&amp;Minimum</source>
        <translation>Mí&amp;nimo</translation>
    </message>
    <message>
        <source>Minimum volume</source>
        <translation>Volumen mínimo</translation>
    </message>
    <message>
        <source>The lowest volume a play of the selected sound picks.</source>
        <translation>El volumen más bajo que puede elegir cada reproducción del sonido seleccionado.</translation>
    </message>
    <message>
        <source>Minimum volume in percent</source>
        <translation>Volumen mínimo en porcentaje</translation>
    </message>
    <message>
        <source>The lowest volume a play of the selected sound picks, from 0 to 100 percent.</source>
        <translation>El volumen más bajo que puede elegir cada reproducción del sonido seleccionado, de 0 a 100&#xa0;%.</translation>
    </message>
    <message>
        <source>Ma&amp;ximum</source>
        <translation>Má&amp;ximo</translation>
    </message>
    <message>
        <source>Maximum volume</source>
        <translation>Volumen máximo</translation>
    </message>
    <message>
        <source>The highest volume a play of the selected sound picks.</source>
        <translation>El volumen más alto que puede elegir cada reproducción del sonido seleccionado.</translation>
    </message>
    <message>
        <source>Maximum volume in percent</source>
        <translation>Volumen máximo en porcentaje</translation>
    </message>
    <message>
        <source>The highest volume a play of the selected sound picks, from 0 to 100 percent.</source>
        <translation>El volumen más alto que puede elegir cada reproducción del sonido seleccionado, de 0 a 100&#xa0;%.</translation>
    </message>
    <message>
        <source>Each play picks a volume in this range.</source>
        <translation>Cada reproducción elige un volumen dentro de este rango.</translation>
    </message>
    <message>
        <source>Pause between plays</source>
        <translation>Pausa entre reproducciones</translation>
    </message>
    <message>
        <source>Minim&amp;um</source>
        <translation>Mín&amp;imo</translation>
    </message>
    <message>
        <source>Minimum pause in seconds</source>
        <translation>Pausa mínima en segundos</translation>
    </message>
    <message>
        <source>The shortest pause before the next play of the selected group or sound.</source>
        <translation>La pausa más corta antes de la siguiente reproducción del grupo o sonido seleccionado.</translation>
    </message>
    <message>
        <source>M&amp;aximum</source>
        <translation>Máxim&amp;o</translation>
    </message>
    <message>
        <source>Maximum pause in seconds</source>
        <translation>Pausa máxima en segundos</translation>
    </message>
    <message>
        <source>The longest pause before the next play of the selected group or sound.</source>
        <translation>La pausa más larga antes de la siguiente reproducción del grupo o sonido seleccionado.</translation>
    </message>
    <message>
        <source>Set for a group or for a sound in no group; the sounds of a group share its pause. Type any number of seconds, also above 600.</source>
        <translation>Se ajusta para un grupo o para un sonido sin grupo; los sonidos de un grupo comparten su pausa. Escriba cualquier número de segundos, también más de 600.</translation>
    </message>
    <message>
        <source>Pi&amp;cture</source>
        <translation>Ima&amp;gen</translation>
    </message>
    <message>
        <source>The picture shown in the world’s information window. Drop an image file on the frame or choose one.</source>
        <translation>La imagen que se muestra en la ventana de información del mundo. Suelte un archivo de imagen en el marco o elija uno.</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Archivo:</translation>
    </message>
    <message>
        <source>Picture file</source>
        <translation>Archivo de imagen</translation>
    </message>
    <message>
        <source>The name of the picture file of the world.</source>
        <translation>El nombre del archivo de imagen del mundo.</translation>
    </message>
    <message>
        <source>Ch&amp;oose Picture…</source>
        <translation>E&amp;legir imagen…</translation>
    </message>
    <message>
        <source>Choose an image file for this world</source>
        <translation>Elegir un archivo de imagen para este mundo</translation>
    </message>
    <message>
        <source>World &amp;Info</source>
        <translation>Informa&amp;ción</translation>
    </message>
    <message>
        <source>N&amp;ame:</source>
        <translation>&amp;Nombre:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>The world’s name</source>
        <translation>El nombre del mundo</translation>
    </message>
    <message>
        <source>Au&amp;thor:</source>
        <translation>Aut&amp;or:</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Autor</translation>
    </message>
    <message>
        <source>Who made it</source>
        <translation>Quién lo creó</translation>
    </message>
    <message>
        <source>&amp;Description:</source>
        <translation>&amp;Descripción:</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>What the listener hears, shown over the picture in the info window.</source>
        <translation>Lo que oye quien escucha, mostrado sobre la imagen en la ventana de información.</translation>
    </message>
    <message>
        <source>What the listener hears, where it takes them</source>
        <translation>Lo que se oye, adónde nos lleva</translation>
    </message>
    <message>
        <source>Hel&amp;p</source>
        <translation>A&amp;yuda</translation>
    </message>
    <message>
        <source>How to create a world</source>
        <translation>Cómo crear un mundo</translation>
    </message>
    <message>
        <source>Pla&amp;ying</source>
        <translation>&amp;Reproducción</translation>
    </message>
    <message>
        <source>%1[*] — World Editor — %2</source>
        <translation>%1[*] — Editor de mundos — %2</translation>
    </message>
    <message>
        <source>Typing</source>
        <translation>Escritura</translation>
    </message>
    <message>
        <source>Picture files (*)</source>
        <translation>Archivos de imagen (*)</translation>
    </message>
    <message>
        <source>Sound files (*)</source>
        <translation>Archivos de sonido (*)</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Elegir</translation>
    </message>
</context>
<context>
    <name>WorldTextsAndPicture</name>
    <message>
        <source>Choose Picture</source>
        <translation>Elegir imagen</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Plays and edits ambient soundscapes.</source>
        <translation>Reproduce y edita paisajes sonoros ambientales.</translation>
    </message>
    <message>
        <source>Play the world of the running Vellisca.</source>
        <translation>Reproducir el mundo del Vellisca en ejecución.</translation>
    </message>
    <message>
        <source>Pause it.</source>
        <translation>Pausarlo.</translation>
    </message>
    <message>
        <source>Pause it when it plays, else play it.</source>
        <translation>Pausarlo si suena; si no, reproducirlo.</translation>
    </message>
    <message>
        <source>Set its master volume, 0 to 100.</source>
        <translation>Ajustar su volumen general, de 0 a 100.</translation>
    </message>
    <message>
        <source>percent</source>
        <translation>porcentaje</translation>
    </message>
    <message>
        <source>One volume level up.</source>
        <translation>Subir el volumen un nivel.</translation>
    </message>
    <message>
        <source>One volume level down.</source>
        <translation>Bajar el volumen un nivel.</translation>
    </message>
    <message>
        <source>Pause after this many minutes, faded out; 0 turns the sleep timer off.</source>
        <translation>Pausar tras estos minutos, con fundido; 0 desactiva el temporizador de apagado.</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>minutos</translation>
    </message>
    <message>
        <source>Open a world in the running Vellisca, or start Vellisca with it.</source>
        <translation>Abrir un mundo en el Vellisca en ejecución, o iniciar Vellisca con él.</translation>
    </message>
    <message>
        <source>world</source>
        <translation>mundo</translation>
    </message>
    <message>
        <source>Print the world&apos;s name, playing or paused, the volume and the sleep timer.</source>
        <translation>Mostrar el nombre del mundo, si suena o está en pausa, el volumen y el temporizador de apagado.</translation>
    </message>
    <message>
        <source>With --status: print it as a JSON object.</source>
        <translation>Con --status: mostrarlo como objeto JSON.</translation>
    </message>
    <message>
        <source>Quit the running Vellisca.</source>
        <translation>Cerrar el Vellisca en ejecución.</translation>
    </message>
    <message>
        <source>Play without windows or tray, needing no display; controlled by the requests above and the media controls.</source>
        <translation>Reproducir sin ventanas ni icono en la bandeja, sin necesidad de pantalla; se controla con las peticiones anteriores y los controles multimedia.</translation>
    </message>
    <message>
        <source>World packages to open: a .vellisca folder, or the data.plist inside it.</source>
        <translation>Paquetes de mundo que abrir: una carpeta .vellisca o el data.plist que contiene.</translation>
    </message>
</context>
</TS>
