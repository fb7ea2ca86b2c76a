// VarselController.cpp - placeholder
