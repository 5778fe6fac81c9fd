#include "data/app.h"
