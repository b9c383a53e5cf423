// Placeholder until the simulated disk lands: one drive C: with its root and
// file services that find nothing.
#include "platform/platform.h"
#include "platform/sim/sim.h"

namespace sim {
Disk::Disk() { drives['C'].directories["\\"] = true; }
void Disk::add_directory(const std::string&) {}
void Disk::add_file(const std::string&, const std::string&, bool) {}
const File* Disk::file(const std::string&) const { return nullptr; }
int Disk::open_handles() const { return 0; }
}  // namespace sim

namespace plat {
uint8_t current_drive() { return 2; }
uint16_t current_directory(uint8_t, char* b) { b[0] = 0; return 0; }
uint16_t free_space(uint8_t) { return 0; }
uint16_t create_file(const char*, uint16_t, uint16_t*) { return ERR_ACCESS_DENIED; }
uint16_t open_file(const char*, uint8_t, uint16_t*) { return ERR_PATH_NOT_FOUND; }
uint16_t close_file(uint16_t) { return 0; }
uint16_t seek_file(uint16_t, int32_t, uint8_t, uint32_t*) { return ERR_INVALID_HANDLE; }
uint16_t read_file(uint16_t, void*, uint16_t, uint16_t* d) { *d = 0; return ERR_INVALID_HANDLE; }
uint16_t write_file(uint16_t, const void*, uint16_t, uint16_t* d) { *d = 0; return ERR_INVALID_HANDLE; }
uint16_t extended_error() { return 0; }
}  // namespace plat
