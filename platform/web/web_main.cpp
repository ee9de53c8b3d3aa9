// The page's entry point: the program on the web host, in the page's folder.
#include <unistd.h>

#include <memory>

#include "platform/machine.h"
#include "platform/program_entry.h"
#include "platform/web/web_host.h"

int main() {
    if (chdir(WEB_FOLDER) != 0) return 1;
    std::unique_ptr<Host> host = make_web_host();
    machine_attach(host.get(), TypedText::from_host);
    int status = 0;
    try {
        kelmosa::main();
    } catch (const MachineStop& stop) {
        status = stop.status;
    }
    machine_attach(nullptr);
    host.reset();
    return status;
}
