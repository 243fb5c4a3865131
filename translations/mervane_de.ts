<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>AliasWavefrontReader</name>
    <message>
        <source>Not an Alias/Wavefront image</source>
        <translation>Kein Alias/Wavefront-Bild</translation>
    </message>
    <message>
        <source>storage type %1</source>
        <translation>Speicherart %1</translation>
    </message>
    <message>
        <source>%1 bits per sample</source>
        <translation>%1 Bit pro Kanalwert</translation>
    </message>
    <message>
        <source>%1 colour channels</source>
        <translation>%1 Farbkanäle</translation>
    </message>
</context>
<context>
    <name>AutodeskReader</name>
    <message>
        <source>Not an Autodesk Animator picture</source>
        <translation>Kein Autodesk-Animator-Bild</translation>
    </message>
    <message>
        <source>%1 bits per pixel</source>
        <translation>%1 Bit pro Pixel</translation>
    </message>
    <message>
        <source>compression %1</source>
        <translation>Komprimierung %1</translation>
    </message>
</context>
<context>
    <name>AvifReader</name>
    <message>
        <source>AVIF error: %1</source>
        <translation>AVIF-Fehler: %1</translation>
    </message>
</context>
<context>
    <name>AvifWriter</name>
    <message>
        <source>AVIF error: %1</source>
        <translation>AVIF-Fehler: %1</translation>
    </message>
    <message>
        <source>Cannot save an empty picture as AVIF</source>
        <translation>Ein leeres Bild kann nicht als AVIF gespeichert werden</translation>
    </message>
</context>
<context>
    <name>Bitmap</name>
    <message>
        <source>Invalid bitmap size</source>
        <translation>Ungültige Bitmap-Größe</translation>
    </message>
    <message>
        <source>This picture cannot be saved in its own format</source>
        <translation>Dieses Bild kann nicht in seinem eigenen Format gespeichert werden</translation>
    </message>
</context>
<context>
    <name>BmpReader</name>
    <message>
        <source>Unsupported BMP header size (%1)</source>
        <translation>Nicht unterstützte BMP-Kopfgröße (%1)</translation>
    </message>
    <message>
        <source>Huffman-compressed OS/2 bitmaps are not supported</source>
        <translation>Huffman-komprimierte OS/2-Bitmaps werden nicht unterstützt</translation>
    </message>
    <message>
        <source>Bitmaps holding an embedded JPEG or PNG picture are not supported</source>
        <translation>Bitmaps mit eingebettetem JPEG- oder PNG-Bild werden nicht unterstützt</translation>
    </message>
    <message>
        <source>Unsupported BMP bit depth (%1)</source>
        <translation>Nicht unterstützte BMP-Farbtiefe (%1)</translation>
    </message>
    <message>
        <source>Unsupported BMP compression (%1) for %2 bits per pixel</source>
        <translation>Nicht unterstützte BMP-Komprimierung (%1) für %2 Bit pro Pixel</translation>
    </message>
    <message>
        <source>Invalid BMP picture size (%1 x %2)</source>
        <translation>Ungültige BMP-Bildgröße (%1 x %2)</translation>
    </message>
    <message>
        <source>Not a Windows bitmap file</source>
        <translation>Keine Windows-Bitmap-Datei</translation>
    </message>
</context>
<context>
    <name>BmpWriter</name>
    <message>
        <source>Picture too large for a BMP file</source>
        <translation>Das Bild ist zu groß für eine BMP-Datei</translation>
    </message>
</context>
<context>
    <name>BusyFeedback</name>
    <message>
        <source>%1…</source>
        <translation>%1 …</translation>
    </message>
    <message>
        <source>%1… %2 s</source>
        <translation>%1 … %2 s</translation>
    </message>
</context>
<context>
    <name>Codec</name>
    <message>
        <source>Damaged or truncated %1 file</source>
        <translation>Beschädigte oder abgeschnittene %1-Datei</translation>
    </message>
    <message>
        <source>Damaged %1 file: %2</source>
        <translation>Beschädigte %1-Datei: %2</translation>
    </message>
    <message>
        <source>Unsupported %1 file: %2</source>
        <translation>Nicht unterstützte %1-Datei: %2</translation>
    </message>
    <message>
        <source>the file ends too early</source>
        <translation>die Datei endet zu früh</translation>
    </message>
    <message>
        <source>an offset points past the end of the file</source>
        <translation>ein Verweis zeigt hinter das Dateiende</translation>
    </message>
    <message>
        <source>the file is not an AVIF picture</source>
        <translation>die Datei ist kein AVIF-Bild</translation>
    </message>
    <message>
        <source>the file holds no picture</source>
        <translation>die Datei enthält kein Bild</translation>
    </message>
    <message>
        <source>its colours cannot be converted to RGB</source>
        <translation>seine Farben können nicht nach RGB umgerechnet werden</translation>
    </message>
    <message>
        <source>its bit depth is not supported</source>
        <translation>seine Farbtiefe wird nicht unterstützt</translation>
    </message>
    <message>
        <source>the file&apos;s structure is damaged</source>
        <translation>der Aufbau der Datei ist beschädigt</translation>
    </message>
    <message>
        <source>the picture data is damaged</source>
        <translation>die Bilddaten sind beschädigt</translation>
    </message>
    <message>
        <source>the transparency data is damaged</source>
        <translation>die Transparenzdaten sind beschädigt</translation>
    </message>
    <message>
        <source>the picture and its transparency differ in size</source>
        <translation>das Bild und seine Transparenz sind verschieden groß</translation>
    </message>
    <message>
        <source>the picture does not match the size the file states</source>
        <translation>das Bild passt nicht zu der Größe, die die Datei angibt</translation>
    </message>
    <message>
        <source>the picture&apos;s tile grid is invalid</source>
        <translation>das Kachelraster des Bildes ist ungültig</translation>
    </message>
    <message>
        <source>the file ends early</source>
        <translation>die Datei endet vorzeitig</translation>
    </message>
    <message>
        <source>no AV1 decoder is installed</source>
        <translation>kein AV1-Decoder ist installiert</translation>
    </message>
    <message>
        <source>the coded picture has no sequence header</source>
        <translation>das kodierte Bild hat keinen Sequenzkopf</translation>
    </message>
    <message>
        <source>the header claims a larger picture than the coded one</source>
        <translation>der Kopf gibt ein größeres Bild an als das kodierte</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>die Datei ist leer</translation>
    </message>
    <message>
        <source>the image has no size</source>
        <translation>das Bild hat keine Größe</translation>
    </message>
    <message>
        <source>the first frame does not match the header</source>
        <translation>das erste Einzelbild passt nicht zum Kopf</translation>
    </message>
    <message>
        <source>the crop box (clap) does not lie inside the picture</source>
        <translation>der Zuschnitt (clap) liegt nicht im Bild</translation>
    </message>
    <message>
        <source>a box has an impossible size</source>
        <translation>eine Box hat eine unmögliche Größe</translation>
    </message>
    <message>
        <source>an item location has an invalid field size</source>
        <translation>eine Elementposition hat eine ungültige Feldgröße</translation>
    </message>
    <message>
        <source>a sequence parameter set ends too early</source>
        <translation>ein Sequenzparametersatz endet zu früh</translation>
    </message>
    <message>
        <source>a sequence parameter set has an invalid number</source>
        <translation>ein Sequenzparametersatz enthält eine ungültige Zahl</translation>
    </message>
    <message>
        <source>a coded picture is larger than the image</source>
        <translation>ein kodiertes Bild ist größer als das Bild</translation>
    </message>
    <message>
        <source>the grid is larger than the image</source>
        <translation>das Raster ist größer als das Bild</translation>
    </message>
    <message>
        <source>the tiles of the grid are larger than the image</source>
        <translation>die Kacheln des Rasters sind größer als das Bild</translation>
    </message>
    <message>
        <source>the primary image has no size</source>
        <translation>das Hauptbild hat keine Größe</translation>
    </message>
    <message>
        <source>the image has no bit depth</source>
        <translation>das Bild hat keine Farbtiefe</translation>
    </message>
    <message>
        <source>the decoded image does not match its header</source>
        <translation>das dekodierte Bild passt nicht zu seinem Kopf</translation>
    </message>
    <message>
        <source>the header cannot be read</source>
        <translation>der Kopf kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>the picture has no size</source>
        <translation>das Bild hat keine Größe</translation>
    </message>
    <message>
        <source>pixels come before the header</source>
        <translation>Pixel stehen vor dem Kopf</translation>
    </message>
    <message>
        <source>the file holds no frame</source>
        <translation>die Datei enthält kein Einzelbild</translation>
    </message>
    <message>
        <source>the decoder refuses the data</source>
        <translation>der Decoder lehnt die Daten ab</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>nicht genug Arbeitsspeicher</translation>
    </message>
    <message>
        <source>invalid parameter</source>
        <translation>ungültiger Parameter</translation>
    </message>
    <message>
        <source>corrupt data</source>
        <translation>beschädigte Daten</translation>
    </message>
    <message>
        <source>unsupported feature</source>
        <translation>nicht unterstützte Funktion</translation>
    </message>
    <message>
        <source>decoding suspended</source>
        <translation>Dekodierung angehalten</translation>
    </message>
    <message>
        <source>decoding aborted</source>
        <translation>Dekodierung abgebrochen</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>unbekannter Fehler</translation>
    </message>
    <message>
        <source>the animation cannot be read</source>
        <translation>die Animation kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>the animation does not match its header</source>
        <translation>die Animation passt nicht zu ihrem Kopf</translation>
    </message>
    <message>
        <source>the first frame cannot be decoded</source>
        <translation>das erste Einzelbild kann nicht dekodiert werden</translation>
    </message>
    <message>
        <source>the first frame lies outside the canvas</source>
        <translation>das erste Einzelbild liegt außerhalb der Leinwand</translation>
    </message>
    <message>
        <source>a compressed row is cut short</source>
        <translation>eine komprimierte Zeile ist abgeschnitten</translation>
    </message>
    <message>
        <source>the picture has no pixels</source>
        <translation>das Bild hat keine Pixel</translation>
    </message>
    <message>
        <source>the pixel data is smaller than the picture</source>
        <translation>die Pixeldaten sind kleiner als das Bild</translation>
    </message>
    <message>
        <source>an empty run in the picture data</source>
        <translation>ein leerer Lauf in den Bilddaten</translation>
    </message>
    <message>
        <source>the animation has no frames</source>
        <translation>die Animation hat keine Einzelbilder</translation>
    </message>
    <message>
        <source>a chunk with an impossible size</source>
        <translation>ein Block mit unmöglicher Größe</translation>
    </message>
    <message>
        <source>the first frame is missing</source>
        <translation>das erste Einzelbild fehlt</translation>
    </message>
    <message>
        <source>the header is incomplete</source>
        <translation>der Kopf ist unvollständig</translation>
    </message>
    <message>
        <source>the TIFF preview lies outside the file</source>
        <translation>die TIFF-Vorschau liegt außerhalb der Datei</translation>
    </message>
    <message>
        <source>the metafile preview lies outside the file</source>
        <translation>die Metafile-Vorschau liegt außerhalb der Datei</translation>
    </message>
    <message>
        <source>a block marker is missing</source>
        <translation>eine Blockmarke fehlt</translation>
    </message>
    <message>
        <source>a block is shorter than its fixed part</source>
        <translation>ein Block ist kürzer als sein fester Teil</translation>
    </message>
    <message>
        <source>an information chunk has an impossible size</source>
        <translation>ein Informationsblock hat eine unmögliche Größe</translation>
    </message>
    <message>
        <source>a chunk has an impossible size</source>
        <translation>ein Block hat eine unmögliche Größe</translation>
    </message>
    <message>
        <source>channel data is cut short</source>
        <translation>Kanaldaten sind abgeschnitten</translation>
    </message>
    <message>
        <source>a layer has an impossible rectangle</source>
        <translation>eine Ebene hat ein unmögliches Rechteck</translation>
    </message>
    <message>
        <source>compressed channel data cannot be unpacked</source>
        <translation>komprimierte Kanaldaten können nicht entpackt werden</translation>
    </message>
    <message>
        <source>a colour channel is missing</source>
        <translation>ein Farbkanal fehlt</translation>
    </message>
    <message>
        <source>the index channel is missing</source>
        <translation>der Indexkanal fehlt</translation>
    </message>
    <message>
        <source>the image attributes are missing</source>
        <translation>die Bildattribute fehlen</translation>
    </message>
    <message>
        <source>the composite picture does not match the canvas</source>
        <translation>das zusammengesetzte Bild passt nicht zur Leinwand</translation>
    </message>
    <message>
        <source>the picture has no raster layers</source>
        <translation>das Bild hat keine Rasterebenen</translation>
    </message>
    <message>
        <source>the pixel data ends early</source>
        <translation>die Pixeldaten enden vorzeitig</translation>
    </message>
    <message>
        <source>the encoding is unknown</source>
        <translation>die Kodierung ist unbekannt</translation>
    </message>
    <message>
        <source>the picture bounds are invalid</source>
        <translation>die Bildgrenzen sind ungültig</translation>
    </message>
    <message>
        <source>the scan lines are shorter than the picture</source>
        <translation>die Bildzeilen sind kürzer als das Bild</translation>
    </message>
    <message>
        <source>the Base picture is cut short</source>
        <translation>das Base-Bild ist abgeschnitten</translation>
    </message>
    <message>
        <source>the picture has no channels</source>
        <translation>das Bild hat keine Kanäle</translation>
    </message>
    <message>
        <source>the compressed pixel data is cut short</source>
        <translation>die komprimierten Pixeldaten sind abgeschnitten</translation>
    </message>
    <message>
        <source>the compressed pixel data cannot be unpacked</source>
        <translation>die komprimierten Pixeldaten können nicht entpackt werden</translation>
    </message>
    <message>
        <source>the colour table is missing</source>
        <translation>die Farbtabelle fehlt</translation>
    </message>
    <message>
        <source>too few channels for RGB</source>
        <translation>zu wenige Kanäle für RGB</translation>
    </message>
    <message>
        <source>too few channels for CMYK</source>
        <translation>zu wenige Kanäle für CMYK</translation>
    </message>
    <message>
        <source>too few channels for Lab</source>
        <translation>zu wenige Kanäle für Lab</translation>
    </message>
    <message>
        <source>the header is invalid</source>
        <translation>der Kopf ist ungültig</translation>
    </message>
    <message>
        <source>the maximum sample value is invalid</source>
        <translation>der größte Kanalwert ist ungültig</translation>
    </message>
    <message>
        <source>a coded row ends early</source>
        <translation>eine kodierte Zeile endet vorzeitig</translation>
    </message>
    <message>
        <source>a coded row is shorter than the picture</source>
        <translation>eine kodierte Zeile ist kürzer als das Bild</translation>
    </message>
    <message>
        <source>the row tables are incomplete</source>
        <translation>die Zeilentabellen sind unvollständig</translation>
    </message>
    <message>
        <source>a row offset points outside the file</source>
        <translation>ein Zeilenverweis zeigt aus der Datei hinaus</translation>
    </message>
    <message>
        <source>the colour map entry size is invalid</source>
        <translation>die Eintragsgröße der Farbtabelle ist ungültig</translation>
    </message>
    <message>
        <source>the colour map type is invalid</source>
        <translation>der Typ der Farbtabelle ist ungültig</translation>
    </message>
    <message>
        <source>the colour map is missing</source>
        <translation>die Farbtabelle fehlt</translation>
    </message>
    <message>
        <source>the tile size is invalid</source>
        <translation>die Kachelgröße ist ungültig</translation>
    </message>
    <message>
        <source>the sample layout is invalid</source>
        <translation>die Anordnung der Kanalwerte ist ungültig</translation>
    </message>
</context>
<context>
    <name>ColourPicker</name>
    <message>
        <source>Colours are picked inside this window only: picking outside needs the desktop&apos;s portal</source>
        <translation>Farben werden nur in diesem Fenster aufgenommen: außerhalb davon braucht es das Portal der Arbeitsumgebung</translation>
    </message>
    <message>
        <source>Colour picking cancelled</source>
        <translation>Farbaufnahme abgebrochen</translation>
    </message>
</context>
<context>
    <name>Commands</name>
    <message>
        <source>Graphic height smaller than watermark!</source>
        <translation>Das Bild ist niedriger als das Wasserzeichen!</translation>
    </message>
</context>
<context>
    <name>CropBar</name>
    <message>
        <source>The shape the selection keeps</source>
        <translation>Die Form, die die Auswahl behält</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>Querformat</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>Hochformat</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>W</source>
        <translation>B</translation>
    </message>
    <message>
        <source>H</source>
        <translation>H</translation>
    </message>
    <message>
        <source>The selection&apos;s place and size in picture pixels</source>
        <translation>Lage und Größe der Auswahl in Bildpixeln</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Zuschneiden</translation>
    </message>
    <message>
        <source>Crop to the selection (Enter, or a double click inside it)</source>
        <translation>Auf die Auswahl zuschneiden (Eingabetaste oder Doppelklick in die Auswahl)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Drop the selection (Escape)</source>
        <translation>Auswahl verwerfen (Esc)</translation>
    </message>
    <message>
        <source>Free</source>
        <translation>Frei</translation>
    </message>
    <message>
        <source>As the picture</source>
        <translation>Wie das Bild</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Eigenes</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>Font</source>
        <translation>Schriftart</translation>
    </message>
    <message>
        <source>&amp;Colour...</source>
        <translation>&amp;Farbe …</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Nicht genug Arbeitsspeicher</translation>
    </message>
</context>
<context>
    <name>EmfPlayer</name>
    <message>
        <source>The enhanced metafile is truncated</source>
        <translation>Die Enhanced-Metafile-Datei ist abgeschnitten</translation>
    </message>
    <message>
        <source>Not an enhanced metafile</source>
        <translation>Keine Enhanced-Metafile-Datei</translation>
    </message>
    <message>
        <source>The enhanced metafile&apos;s header is damaged</source>
        <translation>Der Kopf der Enhanced-Metafile-Datei ist beschädigt</translation>
    </message>
    <message>
        <source>The enhanced metafile is damaged (a record at offset %1 has size %2)</source>
        <translation>Die Enhanced-Metafile-Datei ist beschädigt (ein Datensatz bei Position %1 hat die Größe %2)</translation>
    </message>
    <message>
        <source>The enhanced metafile is truncated or damaged (a record runs past the end)</source>
        <translation>Die Enhanced-Metafile-Datei ist abgeschnitten oder beschädigt (ein Datensatz reicht über das Ende hinaus)</translation>
    </message>
    <message>
        <source>The enhanced metafile has too many records</source>
        <translation>Die Enhanced-Metafile-Datei hat zu viele Datensätze</translation>
    </message>
    <message>
        <source>The enhanced metafile has an empty picture frame</source>
        <translation>Die Enhanced-Metafile-Datei hat einen leeren Bildrahmen</translation>
    </message>
</context>
<context>
    <name>EmfWriter</name>
    <message>
        <source>Cannot write an empty picture</source>
        <translation>Ein leeres Bild kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Picture too large for a metafile</source>
        <translation>Das Bild ist zu groß für eine Metafile-Datei</translation>
    </message>
</context>
<context>
    <name>EpsReader</name>
    <message>
        <source>This EPS file has no preview picture</source>
        <translation>Diese EPS-Datei hat kein Vorschaubild</translation>
    </message>
    <message>
        <source>Not an EPS file</source>
        <translation>Keine EPS-Datei</translation>
    </message>
</context>
<context>
    <name>Font</name>
    <message>
        <source>Text cannot be drawn: fonts are not available</source>
        <translation>Text kann nicht gezeichnet werden: keine Schriften verfügbar</translation>
    </message>
</context>
<context>
    <name>Frames</name>
    <message>
        <source>Only a bitmap can be framed</source>
        <translation>Nur eine Bitmap kann gerahmt werden</translation>
    </message>
    <message>
        <source>Frame width %1 is too large for a picture of %2 x %3</source>
        <translation>Die Rahmenbreite %1 ist zu groß für ein Bild von %2 x %3</translation>
    </message>
</context>
<context>
    <name>GifReader</name>
    <message>
        <source>GIF error: %1</source>
        <translation>GIF-Fehler: %1</translation>
    </message>
    <message>
        <source>GIF file holds no picture</source>
        <translation>Die GIF-Datei enthält kein Bild</translation>
    </message>
    <message>
        <source>Invalid GIF picture size (%1 x %2)</source>
        <translation>Ungültige GIF-Bildgröße (%1 x %2)</translation>
    </message>
</context>
<context>
    <name>GifWriter</name>
    <message>
        <source>GIF error: %1</source>
        <translation>GIF-Fehler: %1</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Nicht genug Arbeitsspeicher</translation>
    </message>
    <message>
        <source>Cannot write an empty picture</source>
        <translation>Ein leeres Bild kann nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>HeifReader</name>
    <message>
        <source>HEIF error: %1</source>
        <translation>HEIF-Fehler: %1</translation>
    </message>
</context>
<context>
    <name>IcoReader</name>
    <message>
        <source>Not an icon file</source>
        <translation>Keine Symboldatei</translation>
    </message>
    <message>
        <source>The icon file holds no picture</source>
        <translation>Die Symboldatei enthält kein Bild</translation>
    </message>
</context>
<context>
    <name>IniFile</name>
    <message>
        <source>Unable to write to %1</source>
        <translation>In %1 kann nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>JpegReader</name>
    <message>
        <source>JPEG file has too many scans (%1 for %2 x %3 pixels)</source>
        <translation>Die JPEG-Datei hat zu viele Scans (%1 für %2 x %3 Pixel)</translation>
    </message>
    <message>
        <source>Picture too large (%1 x %2)</source>
        <translation>Das Bild ist zu groß (%1 x %2)</translation>
    </message>
    <message>
        <source>JPEG error: empty file</source>
        <translation>JPEG-Fehler: leere Datei</translation>
    </message>
</context>
<context>
    <name>JpegWriter</name>
    <message>
        <source>Cannot write an empty picture</source>
        <translation>Ein leeres Bild kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>JPEG quality must be 1 to 100, not %1</source>
        <translation>Die JPEG-Qualität muss zwischen 1 und 100 liegen, nicht %1</translation>
    </message>
</context>
<context>
    <name>JxlReader</name>
    <message>
        <source>JPEG XL error: the decoder cannot be set up</source>
        <translation>JPEG-XL-Fehler: Der Decoder kann nicht eingerichtet werden</translation>
    </message>
    <message>
        <source>JPEG XL file has too many layers in its first frame (more than %1)</source>
        <translation>Die JPEG-XL-Datei hat zu viele Ebenen in ihrem ersten Bild (mehr als %1)</translation>
    </message>
    <message>
        <source>JPEG XL file has too large layers in its first frame (more than %1 megapixels)</source>
        <translation>Die JPEG-XL-Datei hat zu große Ebenen in ihrem ersten Bild (mehr als %1 Megapixel)</translation>
    </message>
    <message>
        <source>JPEG XL error: the decoder refuses the pixel format</source>
        <translation>JPEG-XL-Fehler: Der Decoder lehnt das Pixelformat ab</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Clipboard image</source>
        <translation>Bild aus der Zwischenablage</translation>
    </message>
    <message>
        <source>Hold Shift (or Alt) and drag with the left button to crop; right-click for the picture&apos;s menu</source>
        <translation>Umschalt (oder Alt) halten und mit der linken Maustaste ziehen, um zuzuschneiden; Rechtsklick öffnet das Bildmenü</translation>
    </message>
    <message>
        <source>Watch clipboard for images - pictures copied while the window was inactive arrive when it becomes active again</source>
        <translation>Zwischenablage auf Bilder überwachen – Bilder, die kopiert werden, während das Fenster inaktiv ist, kommen an, sobald es wieder aktiv wird</translation>
    </message>
    <message>
        <source>New image</source>
        <translation>Bild öffnen</translation>
    </message>
    <message>
        <source>Reload image</source>
        <translation>Bild neu laden</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Set text</source>
        <translation>Text einsetzen</translation>
    </message>
    <message>
        <source>Edit text</source>
        <translation>Text bearbeiten</translation>
    </message>
    <message>
        <source>Create watermark</source>
        <translation>Wasserzeichen erstellen</translation>
    </message>
    <message>
        <source>Set watermark</source>
        <translation>Wasserzeichen einsetzen</translation>
    </message>
    <message>
        <source>New watermark</source>
        <translation>Neues Wasserzeichen</translation>
    </message>
    <message>
        <source>UNDO</source>
        <translation>RÜCKGÄNGIG</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Add frame</source>
        <translation>Rahmen hinzufügen</translation>
    </message>
    <message>
        <source>Normal text</source>
        <translation>Normaler Text</translation>
    </message>
    <message>
        <source>Raised text</source>
        <translation>Erhabener Text</translation>
    </message>
    <message>
        <source>Sunken text</source>
        <translation>Vertiefter Text</translation>
    </message>
    <message>
        <source>Sharpen image</source>
        <translation>Bild schärfen</translation>
    </message>
    <message>
        <source>Contrast +</source>
        <translation>Kontrast +</translation>
    </message>
    <message>
        <source>Contrast -</source>
        <translation>Kontrast -</translation>
    </message>
    <message>
        <source>Resize...</source>
        <translation>Größe ändern …</translation>
    </message>
    <message>
        <source>Reload watermark</source>
        <translation>Wasserzeichen neu laden</translation>
    </message>
    <message>
        <source>The settings could not be saved.</source>
        <translation>Die Einstellungen konnten nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Close without saving the settings</source>
        <translation>Schließen, ohne die Einstellungen zu speichern</translation>
    </message>
    <message>
        <source>Stay open</source>
        <translation>Geöffnet lassen</translation>
    </message>
    <message>
        <source>Opening %1</source>
        <translation>%1 wird geöffnet</translation>
    </message>
    <message>
        <source>The file is damaged: part of the picture is missing</source>
        <translation>Die Datei ist beschädigt: Ein Teil des Bildes fehlt</translation>
    </message>
    <message>
        <source>Image is either not present <byte value="xd"/>
or not showing full size</source>
        <translation>Es ist kein Bild vorhanden <byte value="xd"/>
oder es wird nicht in voller Größe angezeigt</translation>
    </message>
    <message>
        <source>Working</source>
        <translation>In Arbeit</translation>
    </message>
    <message>
        <source>Copying</source>
        <translation>Wird kopiert</translation>
    </message>
    <message>
        <source>Saving</source>
        <translation>Wird gespeichert</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>%1 gespeichert</translation>
    </message>
    <message>
        <source>Saving %1</source>
        <translation>%1 wird gespeichert</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>Stay on top</source>
        <translation>Immer im Vordergrund</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; no longer exists</source>
        <translation>Die Datei „%1“ existiert nicht mehr</translation>
    </message>
    <message>
        <source>This is the folder&apos;s last picture</source>
        <translation>Dies ist das letzte Bild des Ordners</translation>
    </message>
    <message>
        <source>This is the folder&apos;s first picture</source>
        <translation>Dies ist das erste Bild des Ordners</translation>
    </message>
    <message>
        <source>The watermark &quot;%1&quot; could not be read. %2</source>
        <translation>Das Wasserzeichen „%1“ konnte nicht gelesen werden. %2</translation>
    </message>
    <message>
        <source>Size: %1 x %2 [%3 %]</source>
        <translation>Größe: %1 x %2 [%3 %]</translation>
    </message>
    <message>
        <source>Invalid clipboard format</source>
        <translation>Ungültiges Format in der Zwischenablage</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Einpassen</translation>
    </message>
    <message>
        <source>100 %</source>
        <translation>100 %</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Verkleinern</translation>
    </message>
</context>
<context>
    <name>Metafile</name>
    <message>
        <source>Not a Windows metafile or enhanced metafile</source>
        <translation>Keine Windows-Metafile- oder Enhanced-Metafile-Datei</translation>
    </message>
</context>
<context>
    <name>Operations</name>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 braucht einen Wert</translation>
    </message>
    <message>
        <source>%1 needs a colour number or #RRGGBB, not &quot;%2&quot;</source>
        <translation>%1 braucht eine Farbnummer oder #RRGGBB, nicht „%2“</translation>
    </message>
    <message>
        <source>--style takes bold, italic, underline, strikeout or none, not &quot;%1&quot;</source>
        <translation>--style nimmt bold, italic, underline, strikeout oder none, nicht „%1“</translation>
    </message>
    <message>
        <source>%1 needs a number of pixels or a percentage, not &quot;%2&quot;</source>
        <translation>%1 braucht eine Pixelzahl oder einen Prozentwert, nicht „%2“</translation>
    </message>
    <message>
        <source>%1 needs a number of pixels, not &quot;%2&quot;</source>
        <translation>%1 braucht eine Pixelzahl, nicht „%2“</translation>
    </message>
    <message>
        <source>%1 needs a number of pixels from 1 to %2, not &quot;%3&quot;</source>
        <translation>%1 braucht eine Pixelzahl von 1 bis %2, nicht „%3“</translation>
    </message>
    <message>
        <source>--rotate needs left or right, not &quot;%1&quot;</source>
        <translation>--rotate braucht left oder right, nicht „%1“</translation>
    </message>
    <message>
        <source>--contrast needs + or -, not &quot;%1&quot;</source>
        <translation>--contrast braucht + oder -, nicht „%1“</translation>
    </message>
    <message>
        <source>--frame needs plain, top or bottom, not &quot;%1&quot;</source>
        <translation>--frame braucht plain, top oder bottom, nicht „%1“</translation>
    </message>
    <message>
        <source>--look needs normal, raised or sunken, not &quot;%1&quot;</source>
        <translation>--look braucht normal, raised oder sunken, nicht „%1“</translation>
    </message>
    <message>
        <source>--crop needs X,Y,W,H, not &quot;%1&quot;</source>
        <translation>--crop braucht X,Y,W,H, nicht „%1“</translation>
    </message>
    <message>
        <source>%1 is given after the last operation that uses it</source>
        <translation>%1 steht nach der letzten Operation, die es verwendet</translation>
    </message>
</context>
<context>
    <name>OutputFile</name>
    <message>
        <source>Cannot create file &quot;%1&quot;. It is not a regular file (a device, pipe or socket)</source>
        <translation>Die Datei „%1“ kann nicht angelegt werden. Sie ist keine reguläre Datei (ein Gerät, eine Pipe oder ein Socket)</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht angelegt werden. %2</translation>
    </message>
    <message>
        <source>Cannot write file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht geschrieben werden. %2</translation>
    </message>
</context>
<context>
    <name>PaintShopProReader</name>
    <message>
        <source>Out of memory</source>
        <translation>Nicht genug Arbeitsspeicher</translation>
    </message>
    <message>
        <source>Not a Paint Shop Pro image</source>
        <translation>Kein Paint-Shop-Pro-Bild</translation>
    </message>
    <message>
        <source>compression %1</source>
        <translation>Komprimierung %1</translation>
    </message>
    <message>
        <source>file version %1 (before Paint Shop Pro 5)</source>
        <translation>Dateiversion %1 (vor Paint Shop Pro 5)</translation>
    </message>
    <message>
        <source>%1 bits per pixel</source>
        <translation>%1 Bit pro Pixel</translation>
    </message>
</context>
<context>
    <name>PcxReader</name>
    <message>
        <source>Not a PCX image</source>
        <translation>Kein PCX-Bild</translation>
    </message>
    <message>
        <source>Unsupported PCX layout (%1 bits x %2 planes)</source>
        <translation>Nicht unterstützter PCX-Aufbau (%1 Bit x %2 Ebenen)</translation>
    </message>
</context>
<context>
    <name>PhotoCdReader</name>
    <message>
        <source>Not a Kodak Photo-CD image</source>
        <translation>Kein Kodak-Photo-CD-Bild</translation>
    </message>
</context>
<context>
    <name>PhotoshopReader</name>
    <message>
        <source>Not a Photoshop image</source>
        <translation>Kein Photoshop-Bild</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Nicht genug Arbeitsspeicher</translation>
    </message>
    <message>
        <source>Picture too large (%1 x %2)</source>
        <translation>Das Bild ist zu groß (%1 x %2)</translation>
    </message>
    <message>
        <source>version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>%1 bits per sample</source>
        <translation>%1 Bit pro Kanalwert</translation>
    </message>
    <message>
        <source>compression %1</source>
        <translation>Komprimierung %1</translation>
    </message>
    <message>
        <source>predicted %1-bit samples</source>
        <translation>vorhergesagte %1-Bit-Kanalwerte</translation>
    </message>
    <message>
        <source>%1-bit bitmap mode</source>
        <translation>%1-Bit-Bitmap-Modus</translation>
    </message>
    <message>
        <source>%1-bit indexed colour</source>
        <translation>%1-Bit-indizierte Farben</translation>
    </message>
    <message>
        <source>colour mode %1</source>
        <translation>Farbmodus %1</translation>
    </message>
    <message>
        <source>1-bit samples in colour mode %1</source>
        <translation>1-Bit-Kanalwerte im Farbmodus %1</translation>
    </message>
</context>
<context>
    <name>PictureFormats</name>
    <message>
        <source>All (%1)|%1|</source>
        <translation>Alle (%1)|%1|</translation>
    </message>
    <message>
        <source>All (%1)|%2|</source>
        <translation>Alle (%1)|%2|</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is far larger (%2 bytes) than its picture can need</source>
        <translation>Die Datei „%1“ ist weit größer (%2 Bytes), als ihr Bild brauchen kann</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is mostly empty space (%2 bytes, %3 of them stored)</source>
        <translation>Die Datei „%1“ besteht größtenteils aus leerem Raum (%2 Bytes, davon %3 gespeichert)</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht geöffnet werden. %2</translation>
    </message>
    <message>
        <source>Cannot read file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht gelesen werden. %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a folder, not a picture file</source>
        <translation>„%1“ ist ein Ordner, keine Bilddatei</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a regular file (a pipe, device or socket)</source>
        <translation>„%1“ ist keine reguläre Datei (eine Pipe, ein Gerät oder ein Socket)</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is empty</source>
        <translation>Die Datei „%1“ ist leer</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is too large to read</source>
        <translation>Die Datei „%1“ ist zu groß zum Lesen</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is damaged or truncated: it ended after %2 of %3 bytes</source>
        <translation>Die Datei „%1“ ist beschädigt oder abgeschnitten: Sie endete nach %2 von %3 Bytes</translation>
    </message>
    <message>
        <source>Unknown picture file extension (.%1)</source>
        <translation>Unbekannte Bilddatei-Endung (.%1)</translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <translation>%1 oder %2</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 und %2</translation>
    </message>
</context>
<context>
    <name>PixelStore</name>
    <message>
        <source>Out of memory</source>
        <translation>Nicht genug Arbeitsspeicher</translation>
    </message>
</context>
<context>
    <name>Placement</name>
    <message>
        <source>--at needs X,Y (numbers, or left/right/top/bottom/center with +N or -N), not &quot;%1&quot;</source>
        <translation>--at braucht X,Y (Zahlen, oder left/right/top/bottom/center mit +N oder -N), nicht „%1“</translation>
    </message>
    <message>
        <source>--at: cannot read &quot;%1&quot;</source>
        <translation>--at: „%1“ ist nicht lesbar</translation>
    </message>
    <message>
        <source>--at needs two positions separated by a comma, not &quot;%1&quot;</source>
        <translation>--at braucht zwei durch ein Komma getrennte Positionen, nicht „%1“</translation>
    </message>
</context>
<context>
    <name>PngProfile</name>
    <message>
        <source>PNG error: the colour profile cannot be compressed</source>
        <translation>PNG-Fehler: Das Farbprofil kann nicht komprimiert werden</translation>
    </message>
</context>
<context>
    <name>PngReader</name>
    <message>
        <source>Not a PNG file</source>
        <translation>Keine PNG-Datei</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Nicht genug Arbeitsspeicher</translation>
    </message>
    <message>
        <source>Damaged PNG file</source>
        <translation>Beschädigte PNG-Datei</translation>
    </message>
</context>
<context>
    <name>PngWriter</name>
    <message>
        <source>Out of memory</source>
        <translation>Nicht genug Arbeitsspeicher</translation>
    </message>
    <message>
        <source>PNG error: compression failed</source>
        <translation>PNG-Fehler: Die Komprimierung ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>Cannot write an empty picture</source>
        <translation>Ein leeres Bild kann nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>PnmReader</name>
    <message>
        <source>Not a PNM image</source>
        <translation>Kein PNM-Bild</translation>
    </message>
    <message>
        <source>The PNM file holds no image</source>
        <translation>Die PNM-Datei enthält kein Bild</translation>
    </message>
</context>
<context>
    <name>Resample</name>
    <message>
        <source>Resampling weights out of range</source>
        <translation>Die Gewichte der Neuberechnung liegen außerhalb des Bereichs</translation>
    </message>
    <message>
        <source>The picture ended before its last row</source>
        <translation>Das Bild endete vor seiner letzten Zeile</translation>
    </message>
    <message>
        <source>Unknown resampling filter (%1)</source>
        <translation>Unbekannter Neuberechnungsfilter (%1)</translation>
    </message>
    <message>
        <source>The resampling target must be an area of a 24-bit bitmap</source>
        <translation>Das Ziel der Neuberechnung muss ein Bereich einer 24-Bit-Bitmap sein</translation>
    </message>
</context>
<context>
    <name>ResizeDialog</name>
    <message>
        <source>Longest side</source>
        <translation>Längste Seite</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Höhe</translation>
    </message>
    <message>
        <source>Percent</source>
        <translation>Prozent</translation>
    </message>
    <message>
        <source>Resize</source>
        <translation>Größe ändern</translation>
    </message>
    <message>
        <source>Longest side %1 pixels</source>
        <translation>Längste Seite %1 Pixel</translation>
    </message>
    <message>
        <source>Enlarge a smaller picture</source>
        <translation>Ein kleineres Bild vergrößern</translation>
    </message>
    <message>
        <source>Resize by</source>
        <translation>Ändern nach</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>For the web</source>
        <translation>Für das Web</translation>
    </message>
    <message>
        <source>New size</source>
        <translation>Neue Größe</translation>
    </message>
    <message>
        <source>%1 x %2 (unchanged)</source>
        <translation>%1 x %2 (unverändert)</translation>
    </message>
</context>
<context>
    <name>SaveOptionsPanel</name>
    <message>
        <source>About %1 MB</source>
        <translation>Etwa %1 MB</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Etwa %1</translation>
    </message>
    <message>
        <source>No limit</source>
        <translation>Keine Grenze</translation>
    </message>
    <message>
        <source>Remove &amp;location</source>
        <translation>&amp;Standort entfernen</translation>
    </message>
    <message>
        <source>Remove all m&amp;etadata</source>
        <translation>Alle &amp;Metadaten entfernen</translation>
    </message>
    <message>
        <source>&amp;Quality</source>
        <translation>&amp;Qualität</translation>
    </message>
    <message>
        <source>At &amp;most</source>
        <translation>&amp;Höchstens</translation>
    </message>
    <message>
        <source>The best quality within %1 KB</source>
        <translation>Die beste Qualität innerhalb von %1 KB</translation>
    </message>
    <message>
        <source>No estimate</source>
        <translation>Keine Schätzung</translation>
    </message>
</context>
<context>
    <name>SaveSize</name>
    <message>
        <source>The picture cannot be saved in %1: at the lowest quality it takes %2.</source>
        <translation>Das Bild kann nicht in %1 gespeichert werden: Bei der niedrigsten Qualität braucht es %2.</translation>
    </message>
</context>
<context>
    <name>SgiReader</name>
    <message>
        <source>Not an SGI image</source>
        <translation>Kein SGI-Bild</translation>
    </message>
    <message>
        <source>This SGI file holds a colour map, not a picture</source>
        <translation>Diese SGI-Datei enthält eine Farbtabelle, kein Bild</translation>
    </message>
    <message>
        <source>The SGI file holds no image</source>
        <translation>Die SGI-Datei enthält kein Bild</translation>
    </message>
</context>
<context>
    <name>SharedLibrary</name>
    <message>
        <source>%1 pictures need %2, which cannot be loaded: %3</source>
        <translation>%1-Bilder brauchen %2, das nicht geladen werden kann: %3</translation>
    </message>
</context>
<context>
    <name>SharpenContrast</name>
    <message>
        <source>Bitmap must be at least 3x3</source>
        <translation>Die Bitmap muss mindestens 3x3 groß sein</translation>
    </message>
    <message>
        <source>Alpha must be &gt;1 and &lt;6</source>
        <translation>Alpha muss &gt;1 und &lt;6 sein</translation>
    </message>
</context>
<context>
    <name>SizeLimit</name>
    <message>
        <source>Invalid picture size (%1 x %2)</source>
        <translation>Ungültige Bildgröße (%1 x %2)</translation>
    </message>
    <message>
        <source>Picture too large (%1 x %2)</source>
        <translation>Das Bild ist zu groß (%1 x %2)</translation>
    </message>
</context>
<context>
    <name>Stopping</name>
    <message>
        <source>stopped by signal %1</source>
        <translation>durch Signal %1 beendet</translation>
    </message>
</context>
<context>
    <name>TgaReader</name>
    <message>
        <source>The TGA file holds no image</source>
        <translation>Die TGA-Datei enthält kein Bild</translation>
    </message>
    <message>
        <source>Unsupported TGA image type %1</source>
        <translation>Nicht unterstützter TGA-Bildtyp %1</translation>
    </message>
    <message>
        <source>Unsupported TGA colour-mapped depth (%1 bits)</source>
        <translation>Nicht unterstützte TGA-Farbtabellentiefe (%1 Bit)</translation>
    </message>
    <message>
        <source>Unsupported TGA true-colour depth (%1 bits)</source>
        <translation>Nicht unterstützte TGA-Echtfarbtiefe (%1 Bit)</translation>
    </message>
    <message>
        <source>Unsupported TGA grey depth (%1 bits)</source>
        <translation>Nicht unterstützte TGA-Graustufentiefe (%1 Bit)</translation>
    </message>
</context>
<context>
    <name>TiffReader</name>
    <message>
        <source>Damaged TIFF file: %1</source>
        <translation>Beschädigte TIFF-Datei: %1</translation>
    </message>
    <message>
        <source>Picture too large (%1 x %2)</source>
        <translation>Das Bild ist zu groß (%1 x %2)</translation>
    </message>
    <message>
        <source>Unsupported TIFF picture: %1</source>
        <translation>Nicht unterstütztes TIFF-Bild: %1</translation>
    </message>
    <message>
        <source>Cannot decode this TIFF picture: %1</source>
        <translation>Dieses TIFF-Bild kann nicht dekodiert werden: %1</translation>
    </message>
    <message>
        <source>Not a TIFF image</source>
        <translation>Kein TIFF-Bild</translation>
    </message>
    <message>
        <source>The TIFF file holds no image</source>
        <translation>Die TIFF-Datei enthält kein Bild</translation>
    </message>
    <message>
        <source>This fax file is not a TIFF file; raw fax data cannot be read</source>
        <translation>Diese Faxdatei ist keine TIFF-Datei; rohe Faxdaten können nicht gelesen werden</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>unbekannter Fehler</translation>
    </message>
</context>
<context>
    <name>ToolBar</name>
    <message>
        <source>Open and close menu bar</source>
        <translation>Menüleiste öffnen und schließen</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Schrift</translation>
    </message>
    <message>
        <source>Select font for the text tool</source>
        <translation>Schriftart für das Textwerkzeug wählen</translation>
    </message>
    <message>
        <source>Drag cursor anywhere to select font colour or set when selecting font</source>
        <translation>Zeiger an eine beliebige Stelle ziehen, um die Schriftfarbe aufzunehmen, oder sie bei der Wahl der Schriftart festlegen</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Show text tool</source>
        <translation>Textwerkzeug anzeigen</translation>
    </message>
    <message>
        <source>W&apos;mark</source>
        <translation>WZ</translation>
    </message>
    <message>
        <source>Show watermark tool</source>
        <translation>Wasserzeichenwerkzeug anzeigen</translation>
    </message>
    <message>
        <source>Watermark transparency</source>
        <translation>Transparenz des Wasserzeichens</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Ganz</translation>
    </message>
    <message>
        <source>View the whole image in current window </source>
        <translation>Das ganze Bild im aktuellen Fenster anzeigen </translation>
    </message>
    <message>
        <source>Rotate image left</source>
        <translation>Bild nach links drehen</translation>
    </message>
    <message>
        <source>Rotate image right</source>
        <translation>Bild nach rechts drehen</translation>
    </message>
    <message>
        <source>Resize</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Resize image to selected dimension. </source>
        <translation>Bildgröße auf das gewählte Maß ändern. </translation>
    </message>
    <message>
        <source>Maximum resize dimension - 0(zero) will resize to current view size - Dblclick to set to zero</source>
        <translation>Größtes Maß der Größenänderung – 0 (null) ändert auf die aktuelle Ansichtsgröße – Doppelklick setzt auf null</translation>
    </message>
    <message>
        <source>Add a frame around image of selected frame size</source>
        <translation>Einen Rahmen der gewählten Rahmenbreite um das Bild legen</translation>
    </message>
    <message>
        <source>Add a frame with an additional text space at bottom</source>
        <translation>Einen Rahmen mit zusätzlichem Textfeld unten hinzufügen</translation>
    </message>
    <message>
        <source>Add a frame with an additional text space at top</source>
        <translation>Einen Rahmen mit zusätzlichem Textfeld oben hinzufügen</translation>
    </message>
    <message>
        <source>Frame width in pixels</source>
        <translation>Rahmenbreite in Pixeln</translation>
    </message>
    <message>
        <source>Drag cursor to select frame colour</source>
        <translation>Zeiger ziehen, um die Rahmenfarbe aufzunehmen</translation>
    </message>
    <message>
        <source>Drag cursor to select frame border line colour</source>
        <translation>Zeiger ziehen, um die Farbe der Rahmenlinie aufzunehmen</translation>
    </message>
    <message>
        <source>CB</source>
        <translation>ZA</translation>
    </message>
    <message>
        <source>Watch clipboard for images</source>
        <translation>Zwischenablage auf Bilder überwachen</translation>
    </message>
    <message>
        <source>UNDO last change</source>
        <translation>Letzte Änderung RÜCKGÄNGIG machen</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Maße</translation>
    </message>
    <message>
        <source>Resize image to a chosen size</source>
        <translation>Bildgröße auf ein gewähltes Maß ändern</translation>
    </message>
</context>
<context>
    <name>ToolOptions</name>
    <message>
        <source>print this text and exit</source>
        <translation>diesen Text ausgeben und beenden</translation>
    </message>
    <message>
        <source>print the version and exit</source>
        <translation>die Version ausgeben und beenden</translation>
    </message>
    <message>
        <source>1-100, for JPEG, WebP and AVIF output (default 80;
WebP palette pictures are always lossless)</source>
        <translation>1-100, für JPEG-, WebP- und AVIF-Ausgabe (Vorgabe 80;
WebP-Palettenbilder sind immer verlustfrei)</translation>
    </message>
    <message>
        <source>the highest quality whose file is at most SIZE (500k, 2M,
or bytes), for JPEG, WebP and AVIF output</source>
        <translation>die höchste Qualität, deren Datei höchstens SIZE groß ist
(500k, 2M oder Bytes), für JPEG-, WebP- und AVIF-Ausgabe</translation>
    </message>
    <message>
        <source>output format (default: the input&apos;s own when writable,
else jpg)</source>
        <translation>Ausgabeformat (Vorgabe: das der Eingabe, wenn es
schreibbar ist, sonst jpg)</translation>
    </message>
    <message>
        <source>write OUTDIR/name.ext; an existing file is an error</source>
        <translation>OUTDIR/name.ext schreiben; eine vorhandene Datei ist
ein Fehler</translation>
    </message>
    <message>
        <source>with -o: write each input&apos;s folder below DIR again below
OUTDIR (created as needed), so same names never collide</source>
        <translation>mit -o: den Ordner jeder Eingabe unterhalb von DIR erneut
unter OUTDIR anlegen (nach Bedarf), damit gleiche Namen
nie kollidieren</translation>
    </message>
    <message>
        <source>with -o: replace existing files</source>
        <translation>mit -o: vorhandene Dateien ersetzen</translation>
    </message>
    <message>
        <source>write beside each input under the next free numbered
name (photo[1].jpg, photo[2].jpg, ...), never replacing;
an input named like another&apos;s numbered output is left out</source>
        <translation>neben jede Eingabe unter dem nächsten freien nummerierten
Namen schreiben (photo[1].jpg, photo[2].jpg, ...), nie
ersetzend; eine Eingabe, die wie die nummerierte Ausgabe
einer anderen heißt, wird ausgelassen</translation>
    </message>
    <message>
        <source>an output that exists already and can be read is not
written again and counts as done (resumes a stopped run)</source>
        <translation>eine schon vorhandene, lesbare Ausgabe wird nicht erneut
geschrieben und gilt als erledigt (setzt einen
abgebrochenen Lauf fort)</translation>
    </message>
    <message>
        <source>read more inputs from FILE (- for standard input), one a
line</source>
        <translation>weitere Eingaben aus FILE lesen (- für die
Standardeingabe), eine je Zeile</translation>
    </message>
    <message>
        <source>with --files-from: the names end with NUL, not a new line</source>
        <translation>mit --files-from: die Namen enden mit NUL, nicht mit
einem Zeilenumbruch</translation>
    </message>
    <message>
        <source>take only part I of N (0 &lt;= I &lt; N) of the inputs, sorted by
name: the I-th of N equal runs of that list</source>
        <translation>nur Teil I von N (0 &lt;= I &lt; N) der nach Namen sortierten
Eingaben nehmen: den I-ten von N gleich langen
Abschnitten dieser Liste</translation>
    </message>
    <message>
        <source>write one JSON line per input as it ends (- for standard
output): input, output, status (done, skipped, bad-input,
failed), error, bytes_in, bytes_out, ms</source>
        <translation>eine JSON-Zeile je Eingabe schreiben, sobald sie fertig
ist (- für die Standardausgabe): input, output, status
(done, skipped, bad-input, failed), error, bytes_in,
bytes_out, ms</translation>
    </message>
    <message>
        <source>write what could be read of a damaged or truncated input
(still reported, and the exit status is still 1)</source>
        <translation>das Lesbare einer beschädigten oder abgeschnittenen
Eingabe schreiben (sie wird trotzdem gemeldet, der
Rückgabewert bleibt 1)</translation>
    </message>
    <message>
        <source>pictures converted at once (default: the available cores)</source>
        <translation>gleichzeitig umgewandelte Bilder (Vorgabe: die
verfügbaren Kerne)</translation>
    </message>
    <message>
        <source>write no EXIF, XMP, IPTC or comment (the colour
profile is still kept)</source>
        <translation>kein EXIF, XMP, IPTC und keinen Kommentar schreiben (das
Farbprofil bleibt erhalten)</translation>
    </message>
    <message>
        <source>keep the location in the EXIF and XMP metadata
(removed by default)</source>
        <translation>den Standort in den EXIF- und XMP-Metadaten behalten
(wird sonst entfernt)</translation>
    </message>
    <message>
        <source>bring the longer side down to N (N &gt;= 1; a picture whose
shorter side is below N keeps its size), or scale to P
percent (above 100 enlarges), Lanczos3</source>
        <translation>die längere Seite auf N verkleinern (N &gt;= 1; ein Bild,
dessen kürzere Seite unter N liegt, behält seine Größe),
oder auf P Prozent skalieren (über 100 vergrößert),
Lanczos3</translation>
    </message>
    <message>
        <source>bring the width down to N, the height following (a
narrower picture keeps its size), Lanczos3</source>
        <translation>die Breite auf N verkleinern, die Höhe folgt (ein
schmaleres Bild behält seine Größe), Lanczos3</translation>
    </message>
    <message>
        <source>bring the height down to N, the width following (a
lower picture keeps its size), Lanczos3</source>
        <translation>die Höhe auf N verkleinern, die Breite folgt (ein
niedrigeres Bild behält seine Größe), Lanczos3</translation>
    </message>
    <message>
        <source>a quarter turn; a JPEG saved as JPEG with turns only is
turned without loss when its sides are whole blocks</source>
        <translation>eine Vierteldrehung; ein JPEG, das nur gedreht als JPEG
gespeichert wird, wird verlustfrei gedreht, wenn seine
Seiten ganze Blöcke sind</translation>
    </message>
    <message>
        <source>sharpen (strength 2)</source>
        <translation>schärfen (Stärke 2)</translation>
    </message>
    <message>
        <source>contrast up (15%) or down (10%)</source>
        <translation>Kontrast erhöhen (15 %) oder senken (10 %)</translation>
    </message>
    <message>
        <source>a frame, or a frame with a title band at the top or bottom,
with the frame settings given before it:</source>
        <translation>ein Rahmen, oder ein Rahmen mit einem Titelband oben oder
unten, mit den davor angegebenen Rahmeneinstellungen:</translation>
    </message>
    <message>
        <source>frame width in pixels (default 5)</source>
        <translation>Rahmenbreite in Pixeln (Vorgabe 5)</translation>
    </message>
    <message>
        <source>band height in pixels (default 32)</source>
        <translation>Bandhöhe in Pixeln (Vorgabe 32)</translation>
    </message>
    <message>
        <source>frame colour (default white)</source>
        <translation>Rahmenfarbe (Vorgabe Weiß)</translation>
    </message>
    <message>
        <source>border line colour, 0 for none (default #808080)
C is a colour number (0x00BBGGRR in decimal) or #RRGGBB</source>
        <translation>Farbe der Rahmenlinie, 0 für keine (Vorgabe #808080)
C ist eine Farbnummer (0x00BBGGRR dezimal) oder #RRGGBB</translation>
    </message>
    <message>
        <source>draw a title, with the title settings given before it:</source>
        <translation>einen Titel zeichnen, mit den davor angegebenen
Titeleinstellungen:</translation>
    </message>
    <message>
        <source>font name (default Arial)</source>
        <translation>Name der Schriftart (Vorgabe Arial)</translation>
    </message>
    <message>
        <source>font size in points, 1 to 2000 (default 20)</source>
        <translation>Schriftgröße in Punkt, 1 bis 2000 (Vorgabe 20)</translation>
    </message>
    <message>
        <source>font colour (default #808080)</source>
        <translation>Schriftfarbe (Vorgabe #808080)</translation>
    </message>
    <message>
        <source>bold, italic, underline, strikeout or none</source>
        <translation>bold, italic, underline, strikeout oder none</translation>
    </message>
    <message>
        <source>normal, raised or sunken lettering (default normal)</source>
        <translation>normale, erhabene oder vertiefte Schrift (normal, raised
oder sunken; Vorgabe normal)</translation>
    </message>
    <message>
        <source>a rounded frame around the title</source>
        <translation>ein abgerundeter Rahmen um den Titel</translation>
    </message>
    <message>
        <source>where the title or watermark goes: pixels from the
top-left, or right-N, bottom-N, left+N, top+N, center±N
(default 36,17)</source>
        <translation>wohin der Titel oder das Wasserzeichen kommt: Pixel von
links oben, oder right-N, bottom-N, left+N, top+N,
center±N (Vorgabe 36,17)</translation>
    </message>
    <message>
        <source>blend a text made with the title settings</source>
        <translation>einen Text mit den Titeleinstellungen einblenden</translation>
    </message>
    <message>
        <source>the watermark&apos;s share of each pixel, 1 to 100 (default 30)</source>
        <translation>der Anteil des Wasserzeichens an jedem Pixel, 1 bis 100
(Vorgabe 30)</translation>
    </message>
    <message>
        <source>keep only the rectangle; parts beyond the picture are white</source>
        <translation>nur das Rechteck behalten; Teile außerhalb des Bildes
werden weiß</translation>
    </message>
    <message>
        <source>%1 needs a whole number of at least %2, not &quot;%3&quot;</source>
        <translation>%1 braucht eine ganze Zahl von mindestens %2, nicht „%3“</translation>
    </message>
    <message>
        <source>%1 needs a whole number from %2 to %3, not &quot;%4&quot;</source>
        <translation>%1 braucht eine ganze Zahl von %2 bis %3, nicht „%4“</translation>
    </message>
    <message>
        <source>usage: mervane-convert [operations...] INPUT OUTPUT
       mervane-convert [operations...] (-o OUTDIR | --in-place-numbered) INPUT...
       mervane-convert --help | --version

Reads each INPUT (any picture the program opens), applies the operations in the
order given and writes the result by its extension (%1; none: JPEG).

</source>
        <translation>Aufruf: mervane-convert [Operationen...] INPUT OUTPUT
        mervane-convert [Operationen...] (-o OUTDIR | --in-place-numbered)
                        INPUT...
        mervane-convert --help | --version

Liest jede Eingabe INPUT (jedes Bild, das das Programm öffnet), wendet die
Operationen in der angegebenen Reihenfolge an und schreibt das Ergebnis nach
seiner Endung (%1; keine: JPEG).

</translation>
    </message>
    <message>
        <source>
output:
</source>
        <translation>
Ausgabe:
</translation>
    </message>
    <message>
        <source>
many pictures:
</source>
        <translation>
viele Bilder:
</translation>
    </message>
    <message>
        <source>
photos:
</source>
        <translation>
Fotos:
</translation>
    </message>
    <message>
        <source>  JPEG, PNG, WebP and AVIF outputs keep the input&apos;s colour profile and its
  EXIF and XMP metadata (JPEG also IPTC) without the location; other
  outputs get their colours converted to sRGB.

operations:
  Settings apply to the operations after them; a setting that no later
  operation uses is an error.
</source>
        <translation>  JPEG-, PNG-, WebP- und AVIF-Ausgaben behalten das Farbprofil der Eingabe und
  ihre EXIF- und XMP-Metadaten (JPEG auch IPTC) ohne den Standort; andere
  Ausgaben bekommen ihre Farben nach sRGB umgerechnet.

Operationen:
  Einstellungen gelten für die Operationen nach ihnen; eine Einstellung, die
  keine spätere Operation verwendet, ist ein Fehler.
</translation>
    </message>
    <message>
        <source>
exit status:
  0  every input was converted (or skipped as done)
  1  some inputs could not be read or converted; each is named
  2  the command line does not fit the usage
  3  the place failed: the disk is full (the run stops at once) or the
     output folder cannot be written
  128+N  stopped by signal N (SIGTERM: 143, SIGINT: 130); no partial file
     is left
</source>
        <translation>
Rückgabewert:
  0  jede Eingabe wurde umgewandelt (oder als erledigt übersprungen)
  1  einige Eingaben konnten nicht gelesen oder umgewandelt werden; jede wird
     genannt
  2  die Befehlszeile passt nicht zum Aufruf
  3  der Ablageort versagte: der Datenträger ist voll (der Lauf endet sofort)
     oder der Ausgabeordner ist nicht beschreibbar
  128+N  durch Signal N beendet (SIGTERM: 143, SIGINT: 130); keine halbe Datei
     bleibt zurück
</translation>
    </message>
    <message>
        <source>blend a picture by the percentage and its alpha; one
without alpha has its top-left colour transparent</source>
        <translation>ein Bild nach dem Prozentsatz und seinem Alphakanal einblenden; bei
einem ohne Alphakanal ist die Farbe oben links durchsichtig</translation>
    </message>
    <message>
        <source>the watermark&apos;s width in percent of the picture&apos;s, 1 to 100
(default: its own size)</source>
        <translation>die Breite des Wasserzeichens in Prozent der Bildbreite, 1 bis 100
(Vorgabe: seine eigene Größe)</translation>
    </message>
</context>
<context>
    <name>WatermarkTool</name>
    <message>
        <source>Top left</source>
        <translation>Oben links</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Oben</translation>
    </message>
    <message>
        <source>Top right</source>
        <translation>Oben rechts</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Centre</source>
        <translation>Mitte</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>Bottom left</source>
        <translation>Unten links</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>Unten</translation>
    </message>
    <message>
        <source>Bottom right</source>
        <translation>Unten rechts</translation>
    </message>
    <message>
        <source>Watermark size</source>
        <translation>Größe des Wasserzeichens</translation>
    </message>
    <message>
        <source>Its own size</source>
        <translation>Eigene Größe</translation>
    </message>
    <message>
        <source>%1 % of the picture&apos;s width</source>
        <translation>%1 % der Bildbreite</translation>
    </message>
    <message>
        <source>Watermark place</source>
        <translation>Lage des Wasserzeichens</translation>
    </message>
    <message>
        <source>Where dragged</source>
        <translation>Wohin gezogen</translation>
    </message>
</context>
<context>
    <name>WebpReader</name>
    <message>
        <source>WebP error: the library does not match its header</source>
        <translation>WebP-Fehler: Die Bibliothek passt nicht zu ihrer Header-Datei</translation>
    </message>
</context>
<context>
    <name>WebpWriter</name>
    <message>
        <source>WebP error: %1</source>
        <translation>WebP-Fehler: %1</translation>
    </message>
    <message>
        <source>Cannot save an empty picture as WebP</source>
        <translation>Ein leeres Bild kann nicht als WebP gespeichert werden</translation>
    </message>
    <message>
        <source>A WebP picture can be at most %1 x %1 pixels; this one is %2 x %3</source>
        <translation>Ein WebP-Bild kann höchstens %1 x %1 Pixel groß sein; dieses ist %2 x %3</translation>
    </message>
</context>
<context>
    <name>WmfPlayer</name>
    <message>
        <source>The Windows metafile is truncated</source>
        <translation>Die Windows-Metafile-Datei ist abgeschnitten</translation>
    </message>
    <message>
        <source>Not a Windows metafile, or its header is damaged</source>
        <translation>Keine Windows-Metafile-Datei, oder ihr Kopf ist beschädigt</translation>
    </message>
    <message>
        <source>The Windows metafile is damaged (a record at offset %1 has size %2)</source>
        <translation>Die Windows-Metafile-Datei ist beschädigt (ein Datensatz bei Position %1 hat die Größe %2)</translation>
    </message>
    <message>
        <source>The Windows metafile is truncated or damaged (a record runs past the end of the file)</source>
        <translation>Die Windows-Metafile-Datei ist abgeschnitten oder beschädigt (ein Datensatz reicht über das Dateiende hinaus)</translation>
    </message>
    <message>
        <source>The Windows metafile has too many records</source>
        <translation>Die Windows-Metafile-Datei hat zu viele Datensätze</translation>
    </message>
    <message>
        <source>The Windows metafile does not give the size of its picture</source>
        <translation>Die Windows-Metafile-Datei gibt die Größe ihres Bildes nicht an</translation>
    </message>
</context>
<context>
    <name>Writers</name>
    <message>
        <source>Cannot save a picture as &quot;%1&quot;. The types that can be written are %2 and %3.</source>
        <translation>Ein Bild kann nicht als „%1“ gespeichert werden. Schreibbar sind die Typen %2 und %3.</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Prepares photographs for publishing in one window: titles, frames, watermarks, quarter turns, resizing, sharpening, contrast and cropping, saved as %1, or copied to the clipboard. The picture given is opened at once.</source>
        <translation>Bereitet Fotos in einem Fenster zur Veröffentlichung vor: Titel, Rahmen, Wasserzeichen, Vierteldrehungen, Größenänderung, Schärfen, Kontrast und Zuschneiden, gespeichert als %1 – oder in die Zwischenablage kopiert. Das angegebene Bild wird sofort geöffnet.</translation>
    </message>
    <message>
        <source>usage: mervane [picture]
       mervane --help | --version

</source>
        <translation>Aufruf: mervane [Bild]
        mervane --help | --version

</translation>
    </message>
    <message>
        <source>  -h, --help      print this text and exit
  --version       print the version and exit

The choices made in the window are kept in mervane.dat beside the program, or in
~/.config/Mervane/mervane.dat when that file cannot be written or the program is
installed; a mervane.dat beside the program then gives the starting choices.

mervane-convert applies the same routines from the command line; see
mervane-convert --help, and the manual pages mervane(1) and mervane-convert(1).
</source>
        <translation>  -h, --help      diesen Text ausgeben und beenden
  --version       die Version ausgeben und beenden

Die im Fenster getroffenen Einstellungen werden in mervane.dat neben dem
Programm gespeichert, oder in ~/.config/Mervane/mervane.dat, wenn diese Datei
nicht geschrieben werden kann oder das Programm installiert ist; eine
mervane.dat neben dem Programm gibt dann die Anfangseinstellungen vor.

mervane-convert wendet dieselben Routinen auf der Befehlszeile an; siehe
mervane-convert --help und die Handbuchseiten mervane(1) und mervane-convert(1).
</translation>
    </message>
</context>
<context>
    <name>mervane-convert</name>
    <message>
        <source>The file is damaged or truncated (--allow-damaged writes what could be read)</source>
        <translation>Die Datei ist beschädigt oder abgeschnitten (--allow-damaged schreibt, was gelesen werden konnte)</translation>
    </message>
    <message>
        <source>--quality does not apply to %1 output</source>
        <translation>--quality gilt nicht für %1-Ausgabe</translation>
    </message>
    <message>
        <source>--max-size does not apply to %1 output</source>
        <translation>--max-size gilt nicht für %1-Ausgabe</translation>
    </message>
    <message>
        <source>%1 exists already (use --overwrite to replace it)</source>
        <translation>%1 existiert bereits (--overwrite ersetzt es)</translation>
    </message>
    <message>
        <source>%1 is not inside --base %2</source>
        <translation>%1 liegt nicht innerhalb von --base %2</translation>
    </message>
    <message>
        <source>Cannot create the folder %1</source>
        <translation>Der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>Cannot write the report %1. %2</source>
        <translation>Der Bericht %1 kann nicht geschrieben werden. %2</translation>
    </message>
    <message>
        <source>The file is damaged or truncated; what could be read was written</source>
        <translation>Die Datei ist beschädigt oder abgeschnitten; was gelesen werden konnte, wurde geschrieben</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Nicht genug Arbeitsspeicher</translation>
    </message>
    <message>
        <source>%1 of %2  %3  %4 s</source>
        <translation>%1 von %2  %3  %4 s</translation>
    </message>
    <message>
        <source>Cannot read the list %1. %2</source>
        <translation>Die Liste %1 kann nicht gelesen werden. %2</translation>
    </message>
    <message>
        <source>%1 and %2 would both be written to %3 (--base keeps their folders apart)</source>
        <translation>%1 und %2 würden beide nach %3 geschrieben (--base hält ihre Ordner getrennt)</translation>
    </message>
    <message>
        <source>unknown option %1 (--help lists them; put -- before a file name that starts with -)</source>
        <translation>unbekannte Option %1 (--help listet sie auf; -- vor einen Dateinamen setzen, der mit - beginnt)</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>unbekannte Option %1</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 braucht einen Wert</translation>
    </message>
    <message>
        <source>--shard needs I/N with 0 &lt;= I &lt; N, not &quot;%1&quot;</source>
        <translation>--shard braucht I/N mit 0 &lt;= I &lt; N, nicht „%1“</translation>
    </message>
    <message>
        <source>--format needs one of %1</source>
        <translation>--format braucht eines von %1</translation>
    </message>
    <message>
        <source>--max-size needs a size such as 500k or 2M, not &quot;%1&quot;</source>
        <translation>--max-size braucht eine Größe wie 500k oder 2M, nicht „%1“</translation>
    </message>
    <message>
        <source>--strip and --keep-gps contradict each other</source>
        <translation>--strip und --keep-gps widersprechen einander</translation>
    </message>
    <message>
        <source>-0 is for --files-from</source>
        <translation>-0 gehört zu --files-from</translation>
    </message>
    <message>
        <source>--base needs -o</source>
        <translation>--base braucht -o</translation>
    </message>
    <message>
        <source>give either -o OUTDIR or --in-place-numbered</source>
        <translation>entweder -o OUTDIR oder --in-place-numbered angeben</translation>
    </message>
    <message numerus="yes">
        <source>stopped: the output place failed; %1 of %n inputs not started</source>
        <translation>
            <numerusform>beendet: der Ablageort versagte; %1 von %n Eingabe nicht begonnen</numerusform>
            <numerusform>beendet: der Ablageort versagte; %1 von %n Eingaben nicht begonnen</numerusform>
        </translation>
    </message>
</context>
</TS>
