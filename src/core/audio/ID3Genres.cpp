/*
 * Holds the fixed ID3v1 genre list, from 0 to 115 with no entry for 84, and maps between numbers
 * and names. Both lookups scan the table in order and return the first match. A name matches when
 * it differs from the table name only in ASCII letter case.
 */
#include "audio/ID3Genres.h"

#include <array>

namespace tavrik {

namespace {

// Holds 115 entries for 116 numbers: from 85 onward an entry's index is one less than its number,
// so lookups scan instead of indexing.
constexpr std::array<ID3Genre, 115> kGenres{{
    {0, "Blues"},
    {1, "Classic Rock"},
    {2, "Country"},
    {3, "Dance"},
    {4, "Disco"},
    {5, "Funk"},
    {6, "Grunge"},
    {7, "Hip-Hop"},
    {8, "Jazz"},
    {9, "Metal"},
    {10, "New Age"},
    {11, "Oldies"},
    {12, "Other"},
    {13, "Pop"},
    {14, "R&B"},
    {15, "Rap"},
    {16, "Reggae"},
    {17, "Rock"},
    {18, "Techno"},
    {19, "Industrial"},
    {20, "Alternative"},
    {21, "Ska"},
    {22, "Death Metal"},
    {23, "Pranks"},
    {24, "Soundtrack"},
    {25, "Euro-Techno"},
    {26, "Ambient"},
    {27, "Trip-Hop"},
    {28, "Vocal"},
    {29, "Jazz+Funk"},
    {30, "Fusion"},
    {31, "Trance"},
    {32, "Classical"},
    {33, "Instrumental"},
    {34, "Acid"},
    {35, "House"},
    {36, "Game"},
    {37, "Sound Clip"},
    {38, "Gospel"},
    {39, "Noise"},
    {40, "AlternRock"},
    {41, "Bass"},
    {42, "Soul"},
    {43, "Punk"},
    {44, "Space"},
    {45, "Meditative"},
    {46, "Instrumental Pop"},
    {47, "Instrumental Rock"},
    {48, "Ethnic"},
    {49, "Gothic"},
    {50, "Darkwave"},
    {51, "Techno-Industrial"},
    {52, "Electronic"},
    {53, "Pop-Folk"},
    {54, "Eurodance"},
    {55, "Dream"},
    {56, "Southern Rock"},
    {57, "Comedy"},
    {58, "Cult"},
    {59, "Gangsta"},
    {60, "Top 40"},
    {61, "Christian Rap"},
    {62, "Pop/Funk"},
    {63, "Jungle"},
    {64, "Native American"},
    {65, "Cabaret"},
    {66, "New Wave"},
    {67, "Psychadelic"},
    {68, "Rave"},
    {69, "Showtunes"},
    {70, "Trailer"},
    {71, "Lo-Fi"},
    {72, "Tribal"},
    {73, "Acid Punk"},
    {74, "Acid Jazz"},
    {75, "Polka"},
    {76, "Retro"},
    {77, "Musical"},
    {78, "Rock & Roll"},
    {79, "Hard Rock"},
    {80, "Folk"},
    {81, "Folk/Rock"},
    {82, "National Folk"},
    {83, "Swing"},
    {85, "Bebob"},
    {86, "Latin"},
    {87, "Revival"},
    {88, "Celtic"},
    {89, "Bluegrass"},
    {90, "Avantgarde"},
    {91, "Gothic Rock"},
    {92, "Progressive Rock"},
    {93, "Psychedelic Rock"},
    {94, "Symphonic Rock"},
    {95, "Slow Rock"},
    {96, "Big Band"},
    {97, "Chorus"},
    {98, "Easy Listening"},
    {99, "Acoustic"},
    {100, "Humour"},
    {101, "Speech"},
    {102, "Chanson"},
    {103, "Opera"},
    {104, "Chamber Music"},
    {105, "Sonata"},
    {106, "Symphony"},
    {107, "Booty Bass"},
    {108, "Primus"},
    {109, "Porn Groove"},
    {110, "Satire"},
    {111, "Slow Jam"},
    {112, "Club"},
    {113, "Tango"},
    {114, "Samba"},
    {115, "Folklore"},
}};

// Only a-z are folded to upper case; every other byte, non-ASCII included, must match exactly.
// Strings of different length fail at once.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

// A view of the static array, valid for the whole run.
std::span<const ID3Genre> ID3Genres() {
    return kGenres;
}

// Returns an empty view for 84 and for any number outside 0 to 115.
std::string_view ID3GenreName(int number) {
    for (const auto& g : kGenres) {
        if (g.number == number) return g.name;
    }
    return {};
}

// Matches whole names only: "rock" finds 17, not "Rock & Roll". Numeric text never matches, so the
// result is -1.
int ID3GenreNumber(std::string_view name) {
    for (const auto& g : kGenres) {
        if (SameIgnoringAsciiCase(g.name, name)) return g.number;
    }
    return -1;
}

}  // namespace tavrik
