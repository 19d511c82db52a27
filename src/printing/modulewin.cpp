namespace qv::printwin {

void registerModule() {}

}  // namespace qv::printwin
