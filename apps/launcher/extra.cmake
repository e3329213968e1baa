# The generated application context parses its development address with Boost.URL; its
# tests check the update key with OpenSSL.
target_link_libraries(zorvanta_launcher_lib PUBLIC zr_boost OpenSSL::Crypto)
