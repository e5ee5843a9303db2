// DataManager's prices: what the next fish or decoration costs and what a sold fish pays.
#include <algorithm>

#include "platform/engine/assert.h"
#include "state/data_manager.h"

namespace {
template <size_t N>
int32_t NextPrice(const int32_t (&list)[N], int32_t bought, const char* misuse) {
  PONDREL_ASSERT(bought < static_cast<int32_t>(N), misuse);
  // A counter below 0 (possible in an edited file) offers the first item.
  return list[static_cast<size_t>(std::max(bought, 0))];
}
}  // namespace

int32_t DataManager::GetFishPrice(int32_t id) {
  PONDREL_ASSERT(id >= 0 && id < FISH_TYPE_NUM, "GetFishPrice takes a fish id 0..FISH_TYPE_NUM-1.");
  return BASE_PRICE_LIST[static_cast<size_t>(id)] + 500 * static_cast<int32_t>(player_fish_list.size());
}

int32_t DataManager::GetSellPrice(int32_t id) {
  PONDREL_ASSERT(id >= 0 && id < FISH_TYPE_NUM, "GetSellPrice takes a fish id 0..FISH_TYPE_NUM-1.");
  return BASE_PRICE_LIST[static_cast<size_t>(id)] - 500;
}

int32_t DataManager::GetSubstratePrice() {
  return NextPrice(SUBSTRATE_PRICE_LIST, SubstrateMax,
                   "Every substrate is bought: ask for the price only while SubstrateMax < SUBSTRATE_NUM.");
}

int32_t DataManager::GetDecoPrice() {
  return NextPrice(DECO_PRICE_LIST, DecoMax, "Every ornament is bought: ask only while DecoMax < DECO_NUM.");
}

int32_t DataManager::GetPlantPrice() {
  return NextPrice(PLANT_PRICE_LIST, PlantMax, "Every plant is bought: ask only while PlantMax < PLANT_NUM.");
}
