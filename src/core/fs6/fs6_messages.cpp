// The "FAT bad" box of a damaged generation-6 card.
#include "core/fs6/fs6_messages.h"

#include "core/tform_main.h"

namespace kadexa::fs6 {

void show_fat_bad(TForm_MAIN& f) {
    const char* text = f.Language == 1 ? "檔案配置表損壞, 建議按\"回復出廠設定值\"鈕修復!!!"
                                       : "FAT bad, press \"Re-Initialize\" button for recovery!!!";
    f.dialogs.message_box(BoxKind::Information, "Kadexa", text, BoxButtons::Ok);
}

}  // namespace kadexa::fs6
