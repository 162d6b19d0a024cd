#pragma once
#include <QWidget>
#include "bas/bas.h"
