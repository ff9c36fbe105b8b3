// The language of a command, chosen as the window chooses its own.
#include "cli/cli.h"
#include "core/app/helpers.h"
#include "core/app/language_choice.h"

namespace kadexa::cli {

std::uint8_t run_language(const Options& options) {
    return choose_language(
        {.flag = options.language,
         .setting = language_setting(Resolve_Program_Dir(Get_Program_Dir(), Process_Env)),
         .locale = locale_language(Process_Env),
         .build_default = KADEXA_BUILD_LANGUAGE});
}

}  // namespace kadexa::cli
