// varsel_controller.cpp - placeholder
