// The page's entry point: the program on the web host, in the page's folder.
#include <unistd.h>

#include <memory>

#include "platform/entry/run_on_host.h"
#include "platform/program_entry.h"
#include "platform/web/web_host.h"

int main() {
    if (chdir(WEB_FOLDER) != 0) return 1;
    return run_on_host(make_web_host(), TypedText::from_host, kelmosa::main);
}
