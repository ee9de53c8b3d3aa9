// Memory blocks from the heap.
#include <cstdlib>

#include "platform/services.h"

std::uint8_t* obtain_block(std::uint32_t bytes) {
    return static_cast<std::uint8_t*>(std::malloc(bytes == 0 ? 1 : bytes));
}

void release_block(std::uint8_t* block) { std::free(block); }
