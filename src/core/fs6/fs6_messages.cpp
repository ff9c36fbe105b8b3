// The "FAT bad" box of a damaged generation-6 card.
#include "core/fs6/fs6_messages.h"

#include "core/fs6/fs6_texts.h"
#include "core/window/tform_main.h"

namespace kadexa::fs6 {

void show_fat_bad(TForm_MAIN& f) {
    f.dialogs.message_box(BoxKind::Information, "Kadexa", fat_bad_text(f.Language), BoxButtons::Ok);
}

}  // namespace kadexa::fs6
