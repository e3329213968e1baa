#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "zr_json/json.hpp"
