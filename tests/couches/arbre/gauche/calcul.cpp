#include <string>
#include <QString>
#include "gauche/ui_vue.h"
