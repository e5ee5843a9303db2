#pragma once
// Every key the game stores and what it holds: a file (at start or from a backup) whose member of one of
// these keys holds anything else is not a save the game can run.
#include "platform/storage/save_codec.h"

const save_codec::Schema& SaveSchema();
