#pragma once

#include <QString>
#include <functional>

namespace kestrova {

class KestrovaError;

// The numbered texts: Swedish at 11000 + n, English at 21000 + n, Italian at 23000 + n.
namespace TextTable {

constexpr int Swedish = 11000;
constexpr int English = 21000;
constexpr int Italian = 23000;

// The language base of HämtaText; the main window fixes it to English.
int base();
void setBase(int base);

// The text with this full number (base + n); empty and false when there is none.
bool lookup(int number, QString& text);

// Told of an English text that is missing (error 326); the program hands it to the error report.
void setMissingTextHandler(std::function<void(const KestrovaError&)> handler);

} // namespace TextTable

// Text n of the current language. Base 0 or 1 means English; a text missing in the chosen block
// falls back to English; a text missing in English too yields the empty text.
QString HämtaText(int n);

} // namespace kestrova
