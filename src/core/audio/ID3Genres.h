#pragma once

#include <span>
#include <string_view>

namespace tavrik {

// One genre of the ID3v1 genre list: the byte written into a tag and its name.
struct ID3Genre {
    int number;
    std::string_view name;
};

// The genres the Edit ID3 Tags dialog offers, in its order (84 has no name).
std::span<const ID3Genre> ID3Genres();

// The name of a genre number; empty when the list has none.
std::string_view ID3GenreName(int number);

// The number of a genre name (ASCII case ignored); -1 when no genre has that name.
int ID3GenreNumber(std::string_view name);

}  // namespace tavrik
