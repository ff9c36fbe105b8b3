// The texts, one row per language, in the order of StationText.
#include "core/station/station_texts.h"

namespace kadexa::station {

namespace {

constexpr std::size_t kTexts = static_cast<std::size_t>(StationText::kCount);

constexpr const char* kTable[4][kTexts] = {
    {"Station", "Find cards", "Load files", "Install on all", "Install on selected", "Port",
     "Generation", "Serial", "State", "Fault code", "Time", "Waiting", "Working", "OK", "Failed",
     "Files: ", "No files loaded", "No cartridge answered", "No row is selected"},
    {"工作站", "尋找軟體匣", "載入檔案", "全部安裝", "安裝到所選", "連接埠", "世代", "序號", "狀態",
     "故障碼", "時間", "等待中", "進行中", "完成", "失敗", "檔案：", "尚未載入檔案",
     "沒有軟體匣回應", "尚未選取任何列"},
    {"工作站", "寻找软件匣", "载入文件", "全部安装", "安装到所选", "端口", "代别", "序列号", "状态",
     "故障码", "时间", "等待中", "进行中", "完成", "失败", "文件：", "尚未载入文件",
     "没有软件匣响应", "尚未选择任何行"},
    {"ステーション", "カートリッジを探す", "ファイルを読み込む", "すべてにインストール",
     "選択した行にインストール", "ポート", "世代", "シリアル", "状態", "故障コード", "時間",
     "待機中", "作業中", "完了", "失敗", "ファイル：", "ファイルが読み込まれていません",
     "応答するカートリッジがありません", "行が選択されていません"},
};

}  // namespace

std::string station_text(StationText text, std::uint8_t language) {
    return kTable[language < 4 ? language : 0][static_cast<std::size_t>(text)];
}

const char* const* station_texts(std::uint8_t language) {
    return kTable[language < 4 ? language : 0];
}

}  // namespace kadexa::station
