// Message table B: texts of the download list and order service (0-30), the BMW
// programming-data installer (31-43) and the automatic-update station (44-64), UTF-8.
#include <iterator>

#include "core/app/messages.h"

namespace kadexa {

// Rows where a language repeats the English text were never translated; keep them so.
// clang-format off
static constexpr std::string_view kMessagesB[] = {
// Download list and order service.
/*  0 */ "File Manager", "燒錄檔案總管", "File Manager", "File Manager",
/*  1 */ "Download list", "下載", "Download list", "Download list",
/*  2 */ "Print", "列印", "打印", "印刷",
/*  3 */ "KDX S/N", "KDX S/N", "KDX S/N", "KDX S/N",
/*  4 */ "Status", "狀態", "状态", "ステータス",
/*  5 */ "Download progress", "下載進度", "下载进度", "ダウンロードの進行状況",
/*  6 */ "Next Step", "下一步", "下一步", "次へ",
/*  7 */ "New order", "新訂單", "新订单", "新規注文",
/*  8 */ "Double click here for new order", "在此按兩下以建立新訂單", "在此双击以创建新订单", "新規注文はここをダブルクリック",
/*  9 */ "no order job", "沒有訂單工作", "没有订单任务", "注文ジョブがありません",
/* 10 */ "Print", "列印", "打印", "印刷",
/* 11 */ "New order request", "新訂單申請", "新订单申请", "新規注文のリクエスト",
/* 12 */ "if you want to request a new order, please input KDX number(8 digitals, ex. 00018000):",
         "若要申請新訂單,請輸入 KDX 號碼(8 位數字,例如 00018000):",
         "如需申请新订单,请输入 KDX 号码(8 位数字,例如 00018000):",
         "新規注文をリクエストする場合は、KDX 番号(8 桁、例: 00018000)を入力してください:",
/* 13 */ "KDX_NO:", "KDX_NO:", "KDX_NO:", "KDX_NO:",
/* 14 */ ",do you want to Request a new order?", ",要申請新訂單嗎?", ",要申请新订单吗?", "、新規注文をリクエストしますか?",
/* 15 */ "Kadexa number error or not support this number!!!", "Kadexa 號碼錯誤或不支援此號碼!!!", "Kadexa 号码错误或不支持此号码!!!", "Kadexa 番号が間違っているか、この番号はサポートされていません!!!",
/* 16 */ "Order accepted", "訂單已受理", "订单已受理", "注文を受け付けました",
/* 17 */ "Downloading", "下載中", "下载中", "ダウンロード中",
/* 18 */ "Download Finished", "下載完成", "下载完成", "ダウンロード完了",
/* 19 */ "Program OK", "燒錄成功", "烧录成功", "書き込み完了",
/* 20 */ "Program(Double click)", "燒錄(按兩下)", "烧录(双击)", "書き込み(ダブルクリック)",
/* 21 */ "Wait for prepare files", "等待準備檔案", "等待准备文件", "ファイルの準備を待っています",
/* 22 */ "Network Status:", "網路狀態:", "网络状态:", "ネットワーク状態:",
/* 23 */ "Download Monitor:", "下載監控:", "下载监控:", "ダウンロードモニター:",
/* 24 */ "Still work", "仍在運作", "仍在运行", "動作中",
/* 25 */ "Network is good!!!", "網路正常!!!", "网络正常!!!", "ネットワークは正常です!!!",
/* 26 */ "Can not access to network!!!", "無法連線到網路!!!", "无法连接到网络!!!", "ネットワークにアクセスできません!!!",
/* 27 */ "No network access", "沒有網路連線", "没有网络连接", "ネットワークに接続されていません",
/* 28 */ "Please input User ID:", "請輸入使用者 ID:", "请输入用户 ID:", "ユーザー ID を入力してください:",
/* 29 */ "Please input User password:", "請輸入使用者密碼:", "请输入用户密码:", "ユーザーパスワードを入力してください:",
/* 30 */ "prompt_list_end", "顯示結尾", "显示结尾", "prompt_list_end",
// BMW programming-data installer.
/* 31 */ "BMW Programming Data Install", "BMW 燒錄資料安裝", "BMW 编程数据安装", "BMW プログラミングデータのインストール",
/* 32 */ "v2.00", "v2.00", "v2.00", "v2.00",
/* 33 */ "Status", "狀態", "状态", "ステータス",
/* 34 */ "Data Base", "資料庫", "数据库", "データベース",
/* 35 */ "Update", "更新", "更新", "更新",
/* 36 */ "Detecting...", "偵測中...", "侦测中...", "検出中...",
/* 37 */ "Device not exist", "裝置不存在", "设备不存在", "デバイスが存在しません",
/* 38 */ "Device exist", "裝置存在", "设备存在", "デバイスが存在します",
/* 39 */ "Not support this device", "不支援此裝置", "不支持此设备", "このデバイスはサポートされていません",
/* 40 */ "Loading software...", "正在載入軟體...", "正在载入软件...", "ソフトウェアを読み込み中...",
/* 41 */ "Updating Software...", "正在更新軟體...", "正在更新软件...", "ソフトウェアを更新中...",
/* 42 */ "Software update is complete", "軟體更新完成", "软件更新完成", "ソフトウェアの更新が完了しました",
/* 43 */ "prompt_list_end", "顯示結尾", "显示结尾", "prompt_list_end",
// Automatic-update station.
/* 44 */ "Auto-Update System", "自動更新系統", "自动更新系统", "自動更新システム",
/* 45 */ "v3.00 SP1", "v3.00 SP1", "v3.00 SP1", "v3.00 SP1",
/* 46 */ "Welcom to use Auto-Update system\r\n\r\nPlease plug USB cable to SCANNER!\r\n\r\nor",
         "歡迎使用自動更新系統\r\n\r\n請將 USB 線插入掃描器!\r\n\r\n或",
         "欢迎使用自动更新系统\r\n\r\n请将 USB 线插入扫描仪!\r\n\r\n或",
         "自動更新システムへようこそ\r\n\r\nUSB ケーブルをスキャナーに接続してください!\r\n\r\nまたは",
/* 47 */ "User ID:", "使用者 ID:", "用户 ID:", "ユーザー ID:",
/* 48 */ "Password:", "密碼:", "密码:", "パスワード:",
/* 49 */ "Software downloading, please wait!", "軟體下載中,請稍候!", "软件下载中,请稍候!", "ソフトウェアをダウンロード中です。しばらくお待ちください!",
/* 50 */ "1. The software will be auto install to SCANNER if software downloaded from internet",
         "1. 從網路下載的軟體將自動安裝到掃描器",
         "1. 从网络下载的软件将自动安装到扫描仪",
         "1. インターネットからダウンロードしたソフトウェアは、スキャナーに自動でインストールされます",
/* 51 */ "2. During software download period, you can unplug SCANNER and plug another SCANNER for download software",
         "2. 軟體下載期間,您可以拔除掃描器,並插上另一台掃描器來下載軟體",
         "2. 软件下载期间,您可以拔下扫描仪,并插上另一台扫描仪来下载软件",
         "2. ソフトウェアのダウンロード中に、スキャナーを取り外して別のスキャナーを接続し、ソフトウェアをダウンロードできます",
/* 52 */ "User id or password error!", "使用者 ID 或密碼錯誤!", "用户 ID 或密码错误!", "ユーザー ID またはパスワードが間違っています!",
/* 53 */ "The last software update is ", "上次軟體更新時間為 ", "上次软件更新时间为 ", "前回のソフトウェア更新日: ",
/* 54 */ "Do you want to update again now?", "要立即再次更新嗎?", "要立即再次更新吗?", "今すぐもう一度更新しますか?",
/* 55 */ "Software downloaded, Programming now!", "軟體已下載,正在燒錄!", "软件已下载,正在烧录!", "ソフトウェアをダウンロードしました。書き込み中です!",
/* 56 */ "Key in SCANNER Serial Number(8 digits)", "請輸入掃描器序號(8 位數)", "请输入扫描仪序列号(8 位)", "スキャナーのシリアル番号(8 桁)を入力してください",
/* 57 */ "For next order", "下一筆訂單", "下一笔订单", "次の注文へ",
/* 58 */ "Enter", "確定", "确定", "決定",
/* 59 */ "YES", "是", "是", "はい",
/* 60 */ "NO", "否", "否", "いいえ",
/* 61 */ "Wrong ID or Password. Or this program does not support this serial number.",
         "ID 或密碼錯誤,或本程式不支援此序號。",
         "ID 或密码错误,或本程序不支持此序列号。",
         "ID またはパスワードが間違っているか、このプログラムはこのシリアル番号に対応していません。",
/* 62 */ "(For example: 0001601C)", "(例如:0001601C)", "(例如:0001601C)", "(例:0001601C)",
/* 63 */ "SCANNER Serial Number: ", "掃描器序號: ", "扫描仪序列号: ", "スキャナーのシリアル番号: ",
/* 64 */ "prompt_list_end", "顯示結尾", "显示结尾", "prompt_list_end",
};
// clang-format on
static_assert(std::size(kMessagesB) == kMessageCountB * kLanguageCount);

// Gives the 260 elements of table B, 65 messages times 4 languages. The three groups share one
// running number and do not restart at 0: the installer's "v2.00" is message 32, not 1, and the
// station's title is message 44, which starts at element 176. The "prompt_list_end" rows at 30, 43
// and 64 are ordinary messages to the lookup. They do not stop it, and they hold a number like any
// other row, so taking one out would move the groups after it.
std::span<const std::string_view> message_table_b() {
    // Numbers are not interchangeable with table A, even where the texts look alike:
    // "Detecting..." is 24 there and 36 here, with different Japanese wording. The constants in
    // message_ids.h count rows of table A, so msg::kLoading (27) used with this table would show
    // "No network access". As in table A, the views rest on string literals, so a caller may keep
    // the span or its elements without copying them. Adding a row also means raising
    // kMessageCountB, or the static_assert fails.
    return kMessagesB;
}

}  // namespace kadexa
