// The animated title and its help screen.
#pragma once

void title_sequence();
