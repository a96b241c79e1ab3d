<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- German for the texts that stand where a toolkit would bring its own:
     the about box's actions, the licence page, the app bar's buttons. -->
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>AboutBox</name>
    <message>
        <source>VIEW LICENSES</source>
        <translation>LIZENZEN ANZEIGEN</translation>
    </message>
    <message>
        <source>CLOSE</source>
        <translation>SCHLIESSEN</translation>
    </message>
</context>
<context>
    <name>LicensePage</name>
    <message>
        <source>Licenses</source>
        <translation>Lizenzen</translation>
    </message>
    <message>
        <source>CLOSE</source>
        <translation>SCHLIESSEN</translation>
    </message>
</context>
<context>
    <name>AppWindow</name>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
</context>
<context>
    <name>MainScreen</name>
    <message>
        <source>Show menu</source>
        <translation>Menü anzeigen</translation>
    </message>
</context>
</TS>
