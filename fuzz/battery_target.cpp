// battery_target.cpp: any bytes decode into exactly the 8 KB of cartridge RAM, and the RAM
// they give survives an encode and a decode unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/cartridge.h"
#include "core/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kRamSize = sizeof kestrel::CartRam;
    // Exact-size heap blocks, so the address sanitizer sees a write one byte past the RAM.
    auto ram = std::make_unique<uint8_t[]>(kRamSize);
    kestrel::decodeBatteryRam(data, size, ram.get());

    std::vector<uint8_t> code = kestrel::encodeBatteryRam(ram.get());
    auto back = std::make_unique<uint8_t[]>(kRamSize);
    std::memset(back.get(), ~ram[0], kRamSize);  // differs from the RAM at least in byte 0
    kestrel::decodeBatteryRam(code.data(), code.size(), back.get());
    if (std::memcmp(ram.get(), back.get(), kRamSize) != 0) std::abort();
    return 0;
}
