#include "zr_diz/model.hpp"

namespace zr_diz::model {

std::vector<std::string> default_kick_messages(zr_lang::Lang lang) {
    if (lang == zr_lang::Lang::En)
        return {"Connection has been lost", "Server is restarting", "Server is full", "Too Many people"};
    return {"Bağlantı koptu", "Sunucu yeniden başlatılıyor", "Sunucu dolu", "Çok fazla oyuncu"};
}

}  // namespace zr_diz::model
