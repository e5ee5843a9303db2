#pragma once
// The catalogue: how many of each thing exist and what they cost. One header for the game, the resource
// generator and the tests, with no other include, so every count is written exactly once. Each price table
// is sized by its initialiser and checked against its count, so a missing or extra entry fails to compile.
#include <cstdint>
#include <iterator>

namespace catalogue {

inline constexpr int32_t FISH_TYPE_NUM = 31;
inline constexpr int32_t BACKGROUND_NUM = 8;
inline constexpr int32_t BGM_NUM = 5;
inline constexpr int32_t SUBSTRATE_NUM = 4;  // 1..4; 0 is the bare floor
inline constexpr int32_t DECO_NUM = 4;       // 1..4; 0 is none
inline constexpr int32_t PLANT_NUM = 2;      // 1..2; 0 is none
// The most fish a tank keeps.
inline constexpr int32_t FISH_KEEP_MAX = 6;

// Fish kind ids run 0..FISH_TYPE_NUM-1.
inline constexpr int32_t BASE_PRICE_LIST[] = {
    2000, 2000, 2000, 2000, 2000, 2000,  // 0-5
    2500, 2500, 2500, 2500, 2500, 2500,  // 6-11
    3000, 3000, 3000,                    // 12-14
    1500, 1500, 1500, 1500, 1500, 1500,  // 15-20
    2500, 2500, 2500, 2500, 2500, 2500,  // 21-26
    1500, 1500, 1500, 1500,              // 27-30
};
// The price of the n-th decoration of a kind bought (index n-1), in the order they are bought.
inline constexpr int32_t SUBSTRATE_PRICE_LIST[] = {500, 1000, 1500, 2000};
inline constexpr int32_t DECO_PRICE_LIST[] = {500, 1000, 1500, 2000};
inline constexpr int32_t PLANT_PRICE_LIST[] = {500, 1500};

static_assert(std::size(BASE_PRICE_LIST) == FISH_TYPE_NUM, "one base price per fish kind");
static_assert(std::size(SUBSTRATE_PRICE_LIST) == SUBSTRATE_NUM, "one price per substrate");
static_assert(std::size(DECO_PRICE_LIST) == DECO_NUM, "one price per ornament");
static_assert(std::size(PLANT_PRICE_LIST) == PLANT_NUM, "one price per plant");

}  // namespace catalogue
