#include "services/ad_mob_control.h"

void AdMobControl::Init() {}
