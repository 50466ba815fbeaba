#include "lanthorn/Col.h"
