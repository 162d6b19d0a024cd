#include "bas/bas.h"
#include "haut/haut.h"
