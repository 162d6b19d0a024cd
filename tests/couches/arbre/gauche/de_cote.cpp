#include "bas/bas.h"
#include "droite/droite.h"
