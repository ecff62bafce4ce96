/*
 * Shows one of three fixed text pages over the whole screen and waits for a key. The public
 * functions differ only in the array they hand to showPage, which takes a span because the arrays
 * have different lengths. On return the screen holds just the page header, so the caller has to
 * draw the weight table and menu again.
 */
#include "screens/info_pages.h"

#include <array>
#include <span>

#include "screens/page_header.h"

namespace balanzo {

namespace {

// Each string is one screen row, broken by hand, and an empty string keeps a blank row. Text
// starts on row 4, so these 19 rows end on row 22, just above the key prompt on row 23; a longer
// page would run into the prompt. The array size must match the number of strings, since a larger
// size would fill the rest with null pointers.
constexpr std::array<const char*, 19> kAboutPage = {
    "BALANZO was written at the workbench between race weekends, for the four",
    "corner scales that travel in the trailer.  It is plain C++ with nothing but",
    "the standard library, and it was a deliberate choice to build it without",
    "using any of the windows like features in this piece of code.  I thought",
    "it would be better to just keep it simple.  This also keeps the size of",
    "the executable much smaller.  The colors may seem boring, which they are,",
    "but I run this software on a laptop at the track which has two colors as",
    "far as I'm concerned.",
    "",
    "I wrote this software because a user of some of my other software suggested",
    "it.  He thought it could make his life easier.  And so, finally, here it is.",
    "Hopefully this little piece of code will make your life a little easier too.",
    "",
    "And if you're wondering why it always says 'HALVERN' at the top of",
    "every page; that's just because I like to see it there.",
    "",
    "See you at the track,",
    "",
    "Dana Whitcombe",
};

// Fourteen rows, from row 4 to row 17.
constexpr std::array<const char*, 14> kContactPage = {
    "Email addresses:   dana@balanzo.example.com",
    "                   setups@racing.example.org",
    "",
    "WWW:   http://www.balanzo.example.com/",
    "",
    "someday.....  http://www.cornerweights.example.org/",
    "",
    "Snailmail:    Dana Whitcombe",
    "              1427 Paddock Lane",
    "              Gridley Springs, OR 97000",
    "              United States",
    "",
    "Drop me a line and let me know what you think about this software.",
    "User input is where the new stuff comes from.",
};

// Thirteen rows, from row 4 to row 16.
constexpr std::array<const char*, 13> kHelpPage = {
    "Items are selected by depressing the indicated key once.  The <return>",
    "key is not required when selecting a menu item.  An input line will appear",
    "above the menu items requesting the data.  Enter the appropriate number,",
    "then press return.  The software will determine all the values and update",
    "the screen appropriately.  Any value may be zeroed by pressing its menu",
    "key and immediately pressing the <return> key.",
    "",
    "I wish there was some magic formula to use to pick the 'right' weight",
    "dsitribution but there isn't.  Everything affects everything else and",
    "you can't make one change and think it won't affect most everything.  ",
    "The right weight distribution is the one that puts you up front and ",
    "the only way to find is testing and more testing.",
    "Good luck.",
};

// A page: its text from row 4 down, then a key to return to the main screen.
void showPage(Console& console, std::span<const char* const> lines) {
  console.clearScreen();
  drawPageHeader(console);
  for (const char* line : lines) console.printLine(line);
  // The prompt has a fixed place, so it stays on row 23 however short the page is.
  console.moveCursor(23, 23);
  console.printLine("Press any key to continue");
  console.waitAnyKey();
  // The main loop redraws only the table and menu after a page, without clearing, so page text
  // left here would show through around them.
  console.clearScreen();
  drawPageHeader(console);
}

}  // namespace

void showAboutPage(Console& console) { showPage(console, kAboutPage); }

void showContactPage(Console& console) {
  showPage(console, kContactPage);
}

void showHelpPage(Console& console) { showPage(console, kHelpPage); }

}  // namespace balanzo
