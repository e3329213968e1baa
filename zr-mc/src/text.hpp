// The text helpers live in the public header, for the data folder library too.
#pragma once

#include "zr_mc/text.hpp"
