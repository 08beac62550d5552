// Small pieces the interactive panels share: numbered layout keys, fixed
// arrays of widgets built in index order, and text drawn into a rectangle.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "layout_file.h"

namespace morux {

class TextPanel;

// GLUT's mouse states.
constexpr int kPressed = 0;
constexpr int kReleased = 1;

// prefix1 .. prefixN appended to keys ("TEX_1" .. "TEX_8").
void appendNumberedKeys(std::vector<std::string> &keys, const char *prefix, int count);

// The text panel drawn with the viewport set to rect; nothing for an absent rectangle.
void drawTextIn(const TextPanel &text, const std::optional<PixelRect> &rect);

namespace detail {
template <typename Make, std::size_t... I>
auto makeArray(Make &make, std::index_sequence<I...>) -> std::array<decltype(make(0)), sizeof...(I)>
{
    return {{make(static_cast<int>(I))...}};
}
}  // namespace detail

// {make(0), make(1), ..., make(N - 1)}, built in that order; the elements need
// not be copyable.
template <std::size_t N, typename Make>
auto makeArray(Make make) -> std::array<decltype(make(0)), N>
{
    return detail::makeArray(make, std::make_index_sequence<N>{});
}

}  // namespace morux
