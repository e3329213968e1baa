// Stands in for the generated application context until the generated code provides it:
// the main window, hidden until the page or the late show brings it, and no stored page.
#include "startup/run.hpp"

#include "zr_data/identity.hpp"
#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib {

__attribute__((weak)) zr_shell::AppSetup generated_context() {
    zr_shell::AppSetup setup;
    setup.identity = {std::string(zr_data::release_identifier), "Zorvanta Launcher", version_text()};
    setup.settings.csp.insert("default-src", "'self'");
    zr_shell::WindowSpec main;
    main.label = "main";
    main.title = "Zorvanta Launcher";
    main.width = 1200;
    main.height = 712;
    main.min_width = 1024;
    main.min_height = 640;
    main.visible = false;
    setup.settings.windows.push_back(main);
    return setup;
}

}  // namespace zorvanta_launcher_lib
