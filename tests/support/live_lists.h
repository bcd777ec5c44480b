// The display list names that are lists right now, seen through glIsList.
#pragma once

#include <set>

// Every name from 1 up past the highest name GL has handed out that is a list.
std::set<unsigned int> liveDisplayLists();
