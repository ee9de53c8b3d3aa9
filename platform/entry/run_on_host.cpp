/*
 * Runs a callback on an attached host, turning a MachineStop into the status.
 */
#include "platform/entry/run_on_host.h"

#include <cstdio>

int run_on_host(std::unique_ptr<Host> host, TypedText typed, const std::function<void()>& run) {
    machine_attach(host.get(), typed);
    int status = 0;
    try {
        run();
    } catch (const MachineStop& stop) {
        status = stop.status;
    }
    std::fflush(stdout);
    // Detach before the reset destroys the host that was attached.
    machine_attach(nullptr);
    host.reset();
    return status;
}
