// sax2_varsel_handler.cpp - placeholder
