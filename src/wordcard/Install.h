#pragma once

// Puts the word card's screens where the word list looks for them: its edit action then opens
// the edit sheet of this area. The application calls this once at start-up.
namespace vesk::wordcard {

void installWordCardScreens();

} // namespace vesk::wordcard
