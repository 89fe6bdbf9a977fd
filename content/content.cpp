// The generated tables are compiled into this library beside this file.
#include "content/content.h"
