// The program's pictures, compiled into the program.
//
// Every bitmap of the interface is a PNG held in the program's data. InitXmlResource registers
// them in the toolkit's in-memory file system together with an XML resource document that
// names each one, and loads that document into the toolkit's XML resource object. Afterwards a
// bitmap is obtained by its name:
//
//     wxBitmap close = wxXmlResource::Get()->LoadBitmap("bitmapIconClose");
//
// Nothing is read from disk. The splash picture and the application icons are not part of the
// document; they have accessors of their own below.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <wx/iconbndl.h>
#include <wx/string.h>

// Registers the pictures and the resource document and loads the document. Call it once at
// start-up, after wxXmlResource::Get()->InitAllHandlers() and after the PNG image handler is
// installed (wxInitAllImageHandlers); later calls do nothing.
void InitXmlResource();

// The first step of InitXmlResource on its own: makes sure that "memory:" locations can be
// opened, installing a wxMemoryFSHandler only when none answers. Returns true when it installed
// one.
bool InstallMemoryFileSystemHandler();

// In-memory name of the resource document (without the "memory:" scheme) and its text.
wxString ResourceDocumentName();
std::string ResourceDocumentText();
// Number of distinct PNG files registered (two bitmap names share one file).
size_t ResourcePictureCount();

// Bytes of one embedded PNG file; data is null when there is no such picture.
struct EmbeddedPicture {
    const unsigned char* data;
    size_t size;
};

// The splash picture: a 513 x 274 PNG with an alpha channel.
EmbeddedPicture SplashPicture();

// The application icon at one of ApplicationIconSizes() (square, in pixels).
EmbeddedPicture ApplicationIconPicture(int size);
std::vector<int> ApplicationIconSizes();
// All application icon sizes, ready for wxTopLevelWindow::SetIcons. Installs the PNG image
// handler if it is missing.
wxIconBundle ApplicationIcons();
