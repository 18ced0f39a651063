<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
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
        <translation>Select a picture file to represent this world</translation>
    </message>
    <message>
        <source>Select Looping Sound Files</source>
        <translation>Select looping sound files</translation>
    </message>
    <message>
        <source>Select Environment Sound Files</source>
        <translation>Select environment sound files</translation>
    </message>
    <message>
        <source>CreatingAWorld.html</source>
        <translation>CreatingAWorld.html</translation>
    </message>
</context>
</TS>
