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
</context>
</TS>
