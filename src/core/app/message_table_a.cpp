// Message table A: the file manager's texts, four languages per message (English, Traditional
// Chinese, Simplified Chinese, Japanese), UTF-8.
#include <iterator>

#include "core/app/messages.h"

namespace kadexa {

// Rows where a language repeats the English text were never translated; keep them so.
// clang-format off
static constexpr std::string_view kMessagesA[] = {
/*  0 */ "File Manager", "檔案管理員", "档案管理员", "ファイルマネジャー",
/*  1 */ "V8.00", "V8.00", "V8.00", "V8.00",
/*  2 */ "R&D", "研發", "研发", "R&D",
/*  3 */ "DEBUG", "除錯", "调试", "デバッグ",
/*  4 */ "Note:", "注意:", "注意:", "注意:",
/*  5 */ "Connecting", "連線", "连接", "接続",
/*  6 */ "Please connect the USB cable to the VORTA-II/Kadexa and the PC's USB port.",
         "請將 USB 線連接到 VORTA-II/Kadexa 與電腦的 USB 埠。",
         "请将 USB 线连接到 VORTA-II/Kadexa 和电脑的 USB 端口。",
         "USB ケーブルを VORTA-II/Kadexa と PC の USB ポートに接続してください。",
/*  7 */ "Note:", "注意:", "注意:", "注意:",
/*  8 */ "Load file", "載入檔案", "载入文件", "ファイルの読み込み",
/*  9 */ "The S/N(Serial Number) and loaded files(listed on right half region) were detected.\r\n"
         "Please click the [LOAD] button to select the vehicle diagnostic files(.BN).\r\n"
         "These software will be listed on the left half region after loaded.\r\n"
         "Burn the software to the cartidge or VORTA-II by clicking the [BURN] button Please pass the S/N to your distributor. "
         "Click the [LOAD] button and the select file will be download to the cartridge.",
         "已偵測到 S/N(序號)與已載入的檔案(列於右半區)。\r\n"
         "請按 [LOAD] 按鈕選擇車輛診斷檔案(.BN)。\r\n"
         "載入後,這些軟體會列在左半區。\r\n"
         "按 [BURN] 按鈕將軟體燒錄到卡匣或 VORTA-II。請將 S/N 提供給您的經銷商。"
         "按 [LOAD] 按鈕,所選檔案將下載到卡匣。",
         "已检测到 S/N(序列号)和已载入的文件(列于右半区域)。\r\n"
         "请点击 [LOAD] 按钮选择车辆诊断文件(.BN)。\r\n"
         "载入后,这些软件将列在左半区域。\r\n"
         "点击 [BURN] 按钮将软件烧录到卡匣或 VORTA-II。请将 S/N 提供给您的经销商。"
         "点击 [LOAD] 按钮,所选文件将下载到卡匣。",
         "S/N(シリアル番号)と読み込み済みのファイル(右半分に表示)が検出されました。\r\n"
         "[LOAD] ボタンをクリックして車両診断ファイル(.BN)を選択してください。\r\n"
         "読み込んだソフトウェアは左半分に表示されます。\r\n"
         "[BURN] ボタンをクリックしてソフトウェアをカートリッジまたは VORTA-II に書き込んでください。S/N を販売店にお伝えください。"
         "[LOAD] ボタンをクリックすると、選択したファイルがカートリッジにダウンロードされます。",
/* 10 */ "Note:", "注意:", "注意:", "注意:",
/* 11 */ "Programming", "燒錄", "烧录", "書き込み",
/* 12 */ "Select file and click the [BURN] button to burn the software to the VORTA-II/cartridge.\r\n"
         "Wait until the status monitor indicates that the select software has been successfully downloaded to the VORTA-II/cartridge then remove the USB cable.",
         "選擇檔案並按 [BURN] 按鈕,將軟體燒錄到 VORTA-II/卡匣。\r\n"
         "請等到狀態監視器顯示所選軟體已成功下載到 VORTA-II/卡匣後,再拔除 USB 線。",
         "选择文件并点击 [BURN] 按钮,将软件烧录到 VORTA-II/卡匣。\r\n"
         "请等到状态监视器显示所选软件已成功下载到 VORTA-II/卡匣后,再拔下 USB 线。",
         "ファイルを選択して [BURN] ボタンをクリックし、ソフトウェアを VORTA-II/カートリッジに書き込んでください。\r\n"
         "選択したソフトウェアが VORTA-II/カートリッジに正常にダウンロードされたとステータスモニターに表示されるまで待ってから、USB ケーブルを取り外してください。",
/* 13 */ "Note:", "注意:", "注意:", "注意:",
/* 14 */ "Finish", "完成", "完成", "完了",
/* 15 */ "After removing the USB cable,now,insert the Kadexa into the base of scanner and start your comprehensive diagnosis of vehicles.",
         "拔除 USB 線後,請將 Kadexa 插入掃描器底座,開始進行完整的車輛診斷。",
         "拔下 USB 线后,请将 Kadexa 插入扫描仪底座,开始进行全面的车辆诊断。",
         "USB ケーブルを取り外したら、Kadexa をスキャナーのベースに差し込み、車両の総合診断を開始してください。",
/* 16 */ "Programming...", "燒錄中...", "烧录中...", "書き込み中...",
/* 17 */ "Checking...", "檢查中...", "检查中...", "確認中...",
/* 18 */ "S/N :", "S/N :", "S/N :", "S/N :",
/* 19 */ "Status :", "狀態 :", "状态 :", "ステータス :",
/* 20 */ "LOAD", "載入", "载入", "読み込み",
/* 21 */ "Unit", "單位", "单位", "単位",
/* 22 */ "Please update new installation software!!", "請更新新的安裝軟體!!", "请更新新的安装软件!!", "新しいインストールソフトウェアに更新してください!!",
/* 23 */ "Please wait", "請稍後", "请稍后", "しばらくお待ちください",
/* 24 */ "Detecting...", "偵測中...", "侦测中...", "捜査中...",
/* 25 */ "Device EXIST", "已安裝", "已安装", "Device EXIST",
/* 26 */ "Device not EXIST", "未安裝", "未安装", "Device not EXIST",
/* 27 */ "Loading.....", "載入中.....", "载入中.....", "読み込み中.....",
/* 28 */ "Load OK!", "載入成功!", "载入成功!", "読み込み完了!",
/* 29 */ "Load Fail!", "載入失敗!", "载入失败!", "読み込み失敗!",
/* 30 */ "Load Cancel!", "取消載入!", "取消载入!", "読み込みキャンセル!",
/* 31 */ "Erasing.....", "抹除中.....", "擦除中.....", "消去中.....",
/* 32 */ "Erase OK!", "抹除成功!", "擦除成功!", "消去完了!",
/* 33 */ "Erase Fail!", "抹除失敗!", "擦除失败!", "消去失敗!",
/* 34 */ "Programming.....", "燒錄中.....", "烧录中.....", "書き込み中.....",
/* 35 */ "Program OK!", "燒錄成功!", "烧录成功!", "書き込み完了!",
/* 36 */ "Program Fail!", "燒錄失敗!", "烧录失败!", "書き込み失敗!",
/* 37 */ "Verifying.....", "驗證中.....", "验证中.....", "検証中.....",
/* 38 */ "Verify OK!", "驗證成功!", "验证成功!", "検証完了!",
/* 39 */ "Verify Fail!", "驗證失敗!", "验证失败!", "検証失敗!",
/* 40 */ "Checking.....", "檢查中.....", "检查中.....", "確認中.....",
/* 41 */ "Check OK!", "檢查成功!", "检查成功!", "確認完了!",
/* 42 */ "Check Fail!", "檢查失敗!", "检查失败!", "確認失敗!",
/* 43 */ "Getting Kadexa file allocation table.....", "正在讀取 Kadexa 檔案配置表.....", "正在读取 Kadexa 文件分配表.....", "Kadexa ファイルアロケーションテーブルを取得中.....",
/* 44 */ "Getting Kadexa file allocation table OK!!", "讀取 Kadexa 檔案配置表成功!!", "读取 Kadexa 文件分配表成功!!", "Kadexa ファイルアロケーションテーブルの取得完了!!",
/* 45 */ "Getting Kadexa file allocation table fail!!", "讀取 Kadexa 檔案配置表失敗!!", "读取 Kadexa 文件分配表失败!!", "Kadexa ファイルアロケーションテーブルの取得失敗!!",
/* 46 */ "Kadexa file allocation table not EXIST!!", "Kadexa 檔案配置表不存在!!", "Kadexa 文件分配表不存在!!", "Kadexa ファイルアロケーションテーブルが存在しません!!",
/* 47 */ "Remove", "移除", "移除", "削除",
/* 48 */ "Remove OK!", "移除成功!", "移除成功!", "削除完了!",
/* 49 */ "Remove Fail!", "移除失敗!", "移除失败!", "削除失敗!",
/* 50 */ " items??", " 個項目??", " 个项目??", " 個の項目??",
/* 51 */ "Overwrite", "覆寫", "覆盖", "上書き",
/* 52 */ "Cannot remove system file!!", "無法移除系統檔案!!", "无法移除系统文件!!", "システムファイルは削除できません!!",
/* 53 */ "Load Cancel!! System file is not exist!!", "取消載入!! 系統檔案不存在!!", "取消载入!! 系统文件不存在!!", "読み込みキャンセル!! システムファイルが存在しません!!",
/* 54 */ "Free space is not enough!!", "可用空間不足!!", "可用空间不足!!", "空き容量が不足しています!!",
/* 55 */ "Free space must adjust to install software!!", "必須調整可用空間才能安裝軟體!!", "必须调整可用空间才能安装软件!!", "ソフトウェアをインストールするには空き容量を調整する必要があります!!",
/* 56 */ "Free space adjusting.....", "正在調整可用空間.....", "正在调整可用空间.....", "空き容量を調整中.....",
/* 57 */ "Free space adjust finish!!", "可用空間調整完成!!", "可用空间调整完成!!", "空き容量の調整が完了しました!!",
/* 58 */ "Free space adjust fail!!", "可用空間調整失敗!!", "可用空间调整失败!!", "空き容量の調整に失敗しました!!",
/* 59 */ " has already existed in the module. Do you still want this to be chosen for downloading??",
         " 已存在於模組中。仍要選擇它進行下載嗎??",
         " 已存在于模块中。仍要选择它进行下载吗??",
         " はすでにモジュールに存在します。それでもダウンロード対象に選択しますか??",
/* 60 */ "Do you want to exit??", "確定要離開嗎??", "确定要退出吗??", "終了しますか??",
/* 61 */ "", "", "", "",
/* 62 */ "", "", "", "",
/* 63 */ "Fault code:", "錯誤碼:", "错误码:", "故障コード:",
/* 64 */ "Please turn off other programs while running [Kadexa File Manager], because other programs maybe cause [Kadexa File Manager] to fail.",
         "執行 [Kadexa File Manager] 時請關閉其他程式,因為其他程式可能導致 [Kadexa File Manager] 失敗。",
         "运行 [Kadexa File Manager] 时请关闭其他程序,因为其他程序可能导致 [Kadexa File Manager] 运行失败。",
         "[Kadexa File Manager] の実行中は他のプログラムを終了してください。他のプログラムが原因で [Kadexa File Manager] が失敗する可能性があります。",
/* 65 */ "Do you want to backup software??", "要備份軟體嗎??", "要备份软件吗??", "ソフトウェアをバックアップしますか??",
/* 66 */ "Writing Kadexa file allocation table.....", "正在寫入 Kadexa 檔案配置表.....", "正在写入 Kadexa 文件分配表.....", "Kadexa ファイルアロケーションテーブルを書き込み中.....",
/* 67 */ "Selected files for install", "已選擇要安裝的檔案", "已选择要安装的文件", "インストール用に選択したファイル",
/* 68 */ "Files listed in VORTA-II/Kadexa", "VORTA-II/Kadexa 中的檔案", "VORTA-II/Kadexa 中的文件", "VORTA-II/Kadexa 内のファイル",
/* 69 */ "Free space:", "可用空間:", "可用空间:", "空き容量:",
/* 70 */ "Used space:", "已用空間:", "已用空间:", "使用容量:",
/* 71 */ "Required space:", "所需空間:", "所需空间:", "必要容量:",
/* 72 */ "Delete", "刪除", "删除", "削除",
/* 73 */ "Select all", "全選", "全选", "すべて選択",
/* 74 */ "Cancel selected", "取消選擇", "取消选择", "選択を解除",
/* 75 */ "Copy to cartridge", "複製到卡匣", "复制到卡匣", "カートリッジにコピー",
/* 76 */ "Delete selected", "刪除所選項目", "删除所选项目", "選択項目を削除",
/* 77 */ "Program error, please contact franchisee!", "程式錯誤,請聯絡經銷商!", "程序错误,请联系经销商!", "プログラムエラーです。販売店にお問い合わせください!",
/* 78 */ "Please re-connect KDX3 USB and restart KDX3 FMGR", "請重新連接 KDX3 USB 並重新啟動 KDX3 FMGR", "请重新连接 KDX3 USB 并重新启动 KDX3 FMGR", "KDX3 USB を再接続し、KDX3 FMGR を再起動してください",
/* 79 */ "", "", "", "",
/* 80 */ "", "", "", "",
/* 81 */ "OBDII Version is too old, can not download", "OBDII 版本太舊,無法下載", "OBDII 版本太旧,无法下载", "OBDII のバージョンが古すぎるため、ダウンロードできません",
/* 82 */ "OBDII Version is too old, please update OBDII version to R47(v4.00) or VortaII(v1.00)",
         "OBDII 版本太舊,請將 OBDII 版本更新至 R47(v4.00) 或 VortaII(v1.00)",
         "OBDII 版本太旧,请将 OBDII 版本更新至 R47(v4.00) 或 VortaII(v1.00)",
         "OBDII のバージョンが古すぎます。OBDII のバージョンを R47(v4.00) または VortaII(v1.00) に更新してください",
/* 83 */ "BURN", "燒錄", "烧录", "焼く",
/* 84 */ "USB driver changed, please un-plug USB cable and restart windows",
         "USB 驅動程式已變更,請拔除 USB 線並重新啟動 Windows",
         "USB 驱动程序已更改,请拔下 USB 线并重新启动 Windows",
         "USB ドライバーが変更されました。USB ケーブルを抜いて Windows を再起動してください",
/* 85 */ "Out of the file numbers in this Memory, please erase some files",
         "此記憶體的檔案數量已達上限,請抹除部分檔案",
         "此存储器的文件数量已达上限,请擦除部分文件",
         "このメモリのファイル数が上限に達しました。いくつかのファイルを消去してください",
/* 86 */ "Out of the file numbers in this Directory, please erase some files",
         "此目錄的檔案數量已達上限,請抹除部分檔案",
         "此目录的文件数量已达上限,请擦除部分文件",
         "このディレクトリのファイル数が上限に達しました。いくつかのファイルを消去してください",
/* 87 */ "File system is tool old(or no file system), Do you want to Update?",
         "檔案系統太舊(或沒有檔案系統),要更新嗎?",
         "文件系统太旧(或没有文件系统),要更新吗?",
         "ファイルシステムが古すぎます(またはファイルシステムがありません)。更新しますか?",
/* 88 */ "Update file system will erase all vehicle software, Do you want to Update?",
         "更新檔案系統將抹除所有車輛軟體,要更新嗎?",
         "更新文件系统将擦除所有车辆软件,要更新吗?",
         "ファイルシステムを更新すると、すべての車両ソフトウェアが消去されます。更新しますか?",
/* 89 */ "Re-Initialize", "重新初始化", "重新初始化", "再初期化",
/* 90 */ "File Manager have new version, go get it on KORVELIN website.",
         "檔案管理員有新版本,請至 KORVELIN 網站下載。",
         "档案管理员有新版本,请到 KORVELIN 网站下载。",
         "ファイルマネジャーの新しいバージョンがあります。KORVELIN のウェブサイトから入手してください。",
/* 91 */ "prompt_list_end", "顯示結尾", "显示结尾", "prompt_list_end",
};
// clang-format on
static_assert(std::size(kMessagesA) == kMessageCountA * kLanguageCount);

// Hands out the whole table as one flat run of 368 elements, 92 messages times 4 languages, with
// no row structure left. Get_Message finds a text by position alone, so the order of the rows is
// the numbering: English message 63 is element 252 and its Japanese text is element 255. A row put
// in before it would make msg::kFaultCode fetch the text that now stands at 62. New texts
// therefore go at the end, or the constants in message_ids.h and the callers' plain numbers move
// with them.
std::span<const std::string_view> message_table_a() {
    // The span points into a constexpr array of views on string literals, so it stays valid for
    // the life of the program and can be used even while other static objects are being set up.
    // The static_assert above checks only the total. A missing comma between two languages joins
    // their literals into one element and gives 367, which stops the build, but one language short
    // in one row and one too many in another still adds up to 368 and shifts the texts between
    // them.
    return kMessagesA;
}

}  // namespace kadexa
