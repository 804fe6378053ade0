// The 304 slots of the controller interface table KivIpmi, in slot order.
//
//   KIV_SLOT(n, name, (arguments))      operation n of this layer, the function `name`;
//                                       the arguments begin with the table
//   KIV_SLOT_EXT(n, name, (arguments))  operation n of the OEM extensions, filled by the
//                                       slot fillers registered with KivIpmiAddSlotFiller
//   KIV_SLOT_EMPTY(n)                   slot n stays null and is never called
//   KIV_SLOT_PRIVATE(n)                 slot n holds the KivIpmiPrivateData pointer
//
// Record types are those of the settings groups and IPMI records; they are
// declared in ipmi_table.h and defined by the areas that fill them.
// (No include guard: this list is expanded several times.)

#define KIV_IPMI_SLOT_LIST(KIV_SLOT, KIV_SLOT_EXT, KIV_SLOT_EMPTY, KIV_SLOT_PRIVATE)                                \
  KIV_SLOT(0, getSysInfo, (KivIpmi*, SysInfoRecord*))                                                               \
  KIV_SLOT(1, getBiosVersion, (KivIpmi*, uint32_t * encoding, char* text256))                                       \
  KIV_SLOT(2, getHostname, (KivIpmi*, uint32_t * encoding, char* text256))                                          \
  KIV_SLOT(3, getOsName, (KivIpmi*, uint32_t * encoding, char* text256))                                            \
  KIV_SLOT(4, getBmcInfo, (KivIpmi*, BmcInfoRecord*))                                                               \
  KIV_SLOT(5, getWatchdogTimer, (KivIpmi*, WatchdogTimerRecord*))                                                   \
  KIV_SLOT(6, getNumbOfSdrEntries, (KivIpmi*, uint16_t*))                                                           \
  KIV_SLOT(7, getFirstSdrRecordNum, (KivIpmi*, uint16_t*))                                                          \
  KIV_SLOT(8, getSdr, (KivIpmi*, uint16_t index, SDRRecord*, uint16_t * next))                                      \
  KIV_SLOT(9, getSelTime, (KivIpmi*, uint32_t*))                                                                    \
  KIV_SLOT(10, getNumbOfSelEntries, (KivIpmi*, uint16_t*))                                                          \
  KIV_SLOT(11, getFirstSelRecordID, (KivIpmi*, uint16_t*))                                                          \
  KIV_SLOT(12, getSel, (KivIpmi*, uint16_t index, SELEntry*, uint16_t * next))                                      \
  KIV_SLOT(13, convertSelToString,                                                                                  \
           (KivIpmi*, SELEntry*, char* desc, uint16_t descLen, char* date, uint16_t dateLen, uint8_t* sev))         \
  KIV_SLOT(14, clearSel, (KivIpmi*))                                                                                \
  KIV_SLOT(15, getChassisStatus, (KivIpmi*, ChassisStatusRecord*))                                                  \
  KIV_SLOT(16, executeChassisCtrl, (KivIpmi*, uint8_t control))                                                     \
  KIV_SLOT(17, setLanChanState, (KivIpmi*, uint32_t state))                                                         \
  KIV_SLOT(18, getLanChanState, (KivIpmi*, uint32_t*))                                                              \
  KIV_SLOT(19, setLanChanPrivLimit, (KivIpmi*, uint32_t privilege))                                                 \
  KIV_SLOT(20, getLanChanPrivLimit, (KivIpmi*, uint32_t*))                                                          \
  KIV_SLOT(21, setPetState, (KivIpmi*, uint32_t state))                                                             \
  KIV_SLOT(22, getPetState, (KivIpmi*, uint32_t*))                                                                  \
  KIV_SLOT(23, getPefTblEntry, (KivIpmi*, uint8_t filter, uint8_t * entry20))                                       \
  KIV_SLOT(24, setPefTblEntryAction, (KivIpmi*, uint8_t filter, uint8_t action))                                    \
  KIV_SLOT(25, getPefTblEntryAction, (KivIpmi*, uint8_t filter, uint32_t*))                                         \
  KIV_SLOT(26, setPefTblEntryState, (KivIpmi*, uint8_t filter, uint32_t state))                                     \
  KIV_SLOT(27, getPefTblEntryState, (KivIpmi*, uint8_t filter, uint32_t*))                                          \
  KIV_SLOT(28, setPefAlertPolicyTblEntryState, (KivIpmi*, uint8_t entry, uint32_t state))                           \
  KIV_SLOT(29, getPefAlertPolicyTblEntryState, (KivIpmi*, uint8_t entry, uint32_t*))                                \
  KIV_SLOT(30, setSerialChanPrivLimit, (KivIpmi*, uint8_t privilege))                                               \
  KIV_SLOT(31, getSerialChanPrivLimit, (KivIpmi*, uint32_t*))                                                       \
  KIV_SLOT(32, setUserIpmiLanState, (KivIpmi*, uint8_t user, uint32_t state))                                       \
  KIV_SLOT(33, getUserIpmiLanState, (KivIpmi*, uint8_t user, uint32_t*))                                            \
  KIV_SLOT(34, setUserIpmiLanPriv, (KivIpmi*, uint8_t user, uint32_t privilege))                                    \
  KIV_SLOT(35, getUserIpmiLanPriv, (KivIpmi*, uint8_t user, uint32_t*))                                             \
  KIV_SLOT(36, setUserIpmiSerialPriv, (KivIpmi*, uint8_t user, uint32_t privilege))                                 \
  KIV_SLOT(37, getUserIpmiSerialPriv, (KivIpmi*, uint8_t user, uint32_t*))                                          \
  KIV_SLOT(38, setUsername, (KivIpmi*, uint8_t user, const char* name))                                             \
  KIV_SLOT(39, getUsername, (KivIpmi*, uint8_t user, char* name16))                                                 \
  KIV_SLOT(40, setPassword, (KivIpmi*, uint8_t user, const char* password))                                         \
  KIV_SLOT(41, validateUser, (KivIpmi*, uint8_t user, const char* name, const char* password))                      \
  KIV_SLOT(42, setUserState, (KivIpmi*, uint8_t user, uint32_t operation))                                          \
  KIV_SLOT(43, getUserState, (KivIpmi*, uint8_t user, uint32_t*))                                                   \
  KIV_SLOT(44, setUserIpmiSolState, (KivIpmi*, uint8_t user, uint32_t flag))                                        \
  KIV_SLOT(45, getUserIpmiSolState, (KivIpmi*, uint8_t user, uint32_t*))                                            \
  KIV_SLOT(46, getMaxActiveSessions, (KivIpmi*, uint32_t*))                                                         \
  KIV_SLOT(47, getNumbActiveSessions, (KivIpmi*, uint32_t*))                                                        \
  KIV_SLOT(48, initiatePetAlertImmed, (KivIpmi*, uint8_t destination, uint8_t alertString))                         \
  KIV_SLOT(49, setLanPetCommunityName, (KivIpmi*, const char* community))                                           \
  KIV_SLOT(50, getLanPetCommunityName, (KivIpmi*, char* community19))                                               \
  KIV_SLOT(51, setPetAlertDest, (KivIpmi*, uint8_t destination, const uint8_t* address4))                           \
  KIV_SLOT(52, getPetAlertDest, (KivIpmi*, uint8_t destination, uint8_t * address4))                                \
  KIV_SLOT(53, setNicGateway, (KivIpmi*, const uint8_t* address4))                                                  \
  KIV_SLOT(54, getNicGateway, (KivIpmi*, uint8_t * address4))                                                       \
  KIV_SLOT(55, setNicIpAddr, (KivIpmi*, const uint8_t* address4))                                                   \
  KIV_SLOT(56, getNicIpAddr, (KivIpmi*, uint8_t * address4))                                                        \
  KIV_SLOT(57, getNicMacAddr, (KivIpmi*, uint8_t * mac6))                                                           \
  KIV_SLOT(58, setNicSubnetMask, (KivIpmi*, const uint8_t* mask4))                                                  \
  KIV_SLOT(59, getNicSubnetMask, (KivIpmi*, uint8_t * mask4))                                                       \
  KIV_SLOT(60, setNicUseDhcpState, (KivIpmi*, uint32_t state))                                                      \
  KIV_SLOT(61, getNicUseDhcpState, (KivIpmi*, uint32_t*))                                                           \
  KIV_SLOT(62, setNicVlanState, (KivIpmi*, uint32_t state))                                                         \
  KIV_SLOT(63, getNicVlanState, (KivIpmi*, uint32_t*))                                                              \
  KIV_SLOT(64, setNicVlanID, (KivIpmi*, uint16_t id))                                                               \
  KIV_SLOT(65, getNicVlanID, (KivIpmi*, uint16_t*))                                                                 \
  KIV_SLOT(66, setNicVlanPriority, (KivIpmi*, uint32_t priority))                                                   \
  KIV_SLOT(67, getNicVlanPriority, (KivIpmi*, uint8_t*))                                                            \
  KIV_SLOT(68, setChanSecurityKey, (KivIpmi*, uint8_t keyId, const uint8_t* key20))                                 \
  KIV_SLOT_EMPTY(69)                                                                                                \
  KIV_SLOT(70, setSerialEchoCtrlState, (KivIpmi*, uint32_t state))                                                  \
  KIV_SLOT(71, getSerialEchoCtrlState, (KivIpmi*, uint32_t*))                                                       \
  KIV_SLOT(72, setSerialHandshakeState, (KivIpmi*, uint32_t state))                                                 \
  KIV_SLOT(73, getSerialHandshakeState, (KivIpmi*, uint32_t*))                                                      \
  KIV_SLOT(74, setSerialLineEditState, (KivIpmi*, uint32_t state))                                                  \
  KIV_SLOT(75, getSerialLineEditState, (KivIpmi*, uint32_t*))                                                       \
  KIV_SLOT(76, setSolState, (KivIpmi*, uint32_t state))                                                             \
  KIV_SLOT(77, getSolState, (KivIpmi*, uint32_t*))                                                                  \
  KIV_SLOT(78, setSerialBaudRate, (KivIpmi*, uint32_t rate))                                                        \
  KIV_SLOT(79, getSerialBaudRate, (KivIpmi*, uint32_t*))                                                            \
  KIV_SLOT(80, setSerialConnectMode, (KivIpmi*, uint32_t mode))                                                     \
  KIV_SLOT(81, getSerialConnectMode, (KivIpmi*, uint32_t*))                                                         \
  KIV_SLOT(82, setSerialDelBkspState, (KivIpmi*, uint32_t state))                                                   \
  KIV_SLOT(83, getSerialDelBkspState, (KivIpmi*, uint32_t*))                                                        \
  KIV_SLOT(84, setSerialFlowCtrl, (KivIpmi*, uint32_t flow))                                                        \
  KIV_SLOT(85, getSerialFlowCtrl, (KivIpmi*, uint32_t*))                                                            \
  KIV_SLOT(86, setSerialInputNewLineSeq, (KivIpmi*, uint32_t code))                                                 \
  KIV_SLOT(87, getSerialInputNewLineSeq, (KivIpmi*, uint32_t*))                                                     \
  KIV_SLOT(88, setSerialNewLineSeq, (KivIpmi*, uint32_t code))                                                      \
  KIV_SLOT(89, getSerialNewLineSeq, (KivIpmi*, uint32_t*))                                                          \
  KIV_SLOT(90, setSolAccumInterval, (KivIpmi*, uint32_t interval))                                                  \
  KIV_SLOT(91, getSolAccumInterval, (KivIpmi*, uint8_t*))                                                           \
  KIV_SLOT(92, setSolBaudRate, (KivIpmi*, uint32_t rate))                                                           \
  KIV_SLOT(93, getSolBaudRate, (KivIpmi*, uint32_t*))                                                               \
  KIV_SLOT(94, setSolMinReqPriv, (KivIpmi*, uint32_t privilege))                                                    \
  KIV_SLOT(95, getSolMinReqPriv, (KivIpmi*, uint32_t*))                                                             \
  KIV_SLOT(96, setSolSendThld, (KivIpmi*, uint32_t threshold))                                                      \
  KIV_SLOT(97, getSolSendThld, (KivIpmi*, uint8_t*))                                                                \
  KIV_SLOT_EXT(98, setKivIpv6Group, (KivIpmi*, uint16_t mask, IPv6GroupRecord*))                                    \
  KIV_SLOT_EXT(99, getKivIpv6Group, (KivIpmi*, IPv6GroupRecord*))                                                   \
  KIV_SLOT_EXT(100, getKivIPv6ExtGroup, (KivIpmi*, IPv6ExtGroupRecord*))                                            \
  KIV_SLOT_EXT(101, setKivIPv6ExtGroup, (KivIpmi*, uint16_t mask, IPv6ExtGroupRecord*))                             \
  KIV_SLOT_EXT(102, setKivIPSecGroup, (KivIpmi*, uint8_t index, uint16_t mask, IPSecGroupRecord*))                  \
  KIV_SLOT_EXT(103, getKivIPSecGroup, (KivIpmi*, uint8_t index, IPSecGroupRecord*))                                 \
  KIV_SLOT_EXT(104, setKivIkeGroup, (KivIpmi*, uint8_t index, uint16_t mask, IkeGroupRecord*))                      \
  KIV_SLOT_EXT(105, getKivIkeGroup, (KivIpmi*, uint8_t index, IkeGroupRecord*))                                     \
  KIV_SLOT_EXT(106, getKivIPv6URLGroup, (KivIpmi*, IPv6URLGroupRecord*))                                            \
  KIV_SLOT_EXT(107, setKivIPv6URLGroup, (KivIpmi*, uint16_t mask, IPv6URLGroupRecord*))                             \
  KIV_SLOT_EXT(108, setKivNicLinkSetGroup, (KivIpmi*, uint16_t mask, NicLinkSetGroupRecord*))                       \
  KIV_SLOT_EXT(109, getKivNicLinkSetGroup, (KivIpmi*, NicLinkSetGroupRecord*))                                      \
  KIV_SLOT_EXT(110, setKivNicTeamingGroup, (KivIpmi*, uint16_t mask, NicTeamingGroupRecord*))                       \
  KIV_SLOT_EXT(111, getKivNicTeamingGroup, (KivIpmi*, NicTeamingGroupRecord*))                                      \
  KIV_SLOT_EXT(112, setKivLanTuneGroup, (KivIpmi*, uint16_t mask, LanTuneGroupRecord*))                             \
  KIV_SLOT_EXT(113, getKivLanTuneGroup, (KivIpmi*, LanTuneGroupRecord*))                                            \
  KIV_SLOT_EXT(114, setKivUserPriv, (KivIpmi*, uint8_t user, uint32_t privilege))                                   \
  KIV_SLOT_EXT(115, getKivUserPriv, (KivIpmi*, uint8_t user, uint32_t*))                                            \
  KIV_SLOT_EXT(116, setKivSnmpGroup, (KivIpmi*, uint16_t mask, SnmpGroupRecord*))                                   \
  KIV_SLOT_EXT(117, getKivSnmpGroup, (KivIpmi*, SnmpGroupRecord*))                                                  \
  KIV_SLOT_EXT(118, setKivDnsDdnsGroup, (KivIpmi*, uint16_t mask, DnsDdnsGroupRecord*))                             \
  KIV_SLOT_EXT(119, getKivDnsDdnsGroup, (KivIpmi*, DnsDdnsGroupRecord*))                                            \
  KIV_SLOT_EXT(120, setKivAdCfg, (KivIpmi*, uint16_t mask, AdCfgRecord*))                                           \
  KIV_SLOT_EXT(121, getKivAdCfg, (KivIpmi*, AdCfgRecord*))                                                          \
  KIV_SLOT_EXT(122, setKivLDAPCfg, (KivIpmi*, uint16_t mask, LDAPCfgRecord*))                                       \
  KIV_SLOT_EXT(123, getKivLDAPCfg, (KivIpmi*, LDAPCfgRecord*))                                                      \
  KIV_SLOT_EXT(124, setKivUdCfg, (KivIpmi*, uint8_t index, uint16_t mask, UdCfgRecord*))                            \
  KIV_SLOT_EXT(125, getKivUdCfg, (KivIpmi*, uint8_t index, UdCfgRecord*))                                           \
  KIV_SLOT_EXT(126, setKivSmartCardCfg, (KivIpmi*, uint16_t mask, SmartCardCfgRecord*))                             \
  KIV_SLOT_EXT(127, getKivSmartCardCfg, (KivIpmi*, SmartCardCfgRecord*))                                            \
  KIV_SLOT_EXT(128, setKivSsadCfg, (KivIpmi*, uint8_t index, uint16_t mask, SsadCfgRecord*))                        \
  KIV_SLOT_EXT(129, getKivSsadCfg, (KivIpmi*, uint8_t index, SsadCfgRecord*))                                       \
  KIV_SLOT_EXT(130, setKivLDAPRoleGroupCfg, (KivIpmi*, uint8_t index, uint16_t mask, LDAPRoleGroupCfgRecord*))      \
  KIV_SLOT_EXT(131, getKivLDAPRoleGroupCfg, (KivIpmi*, uint8_t index, LDAPRoleGroupCfgRecord*))                     \
  KIV_SLOT_EXT(132, setKivEmailAlertCfg, (KivIpmi*, uint8_t index, uint16_t mask, EmailAlertCfgRecord*))            \
  KIV_SLOT_EXT(133, getKivEmailAlertCfg, (KivIpmi*, uint8_t index, EmailAlertCfgRecord*))                           \
  KIV_SLOT_EXT(134, setKivSslCfg, (KivIpmi*, uint16_t mask, SslCfgRecord*))                                         \
  KIV_SLOT_EXT(135, getKivSslCfg, (KivIpmi*, SslCfgRecord*))                                                        \
  KIV_SLOT_EXT(136, setKivSshCfg, (KivIpmi*, uint16_t mask, SshCfgRecord*))                                         \
  KIV_SLOT_EXT(137, getKivSshCfg, (KivIpmi*, SshCfgRecord*))                                                        \
  KIV_SLOT_EXT(138, setKivTelnetCfg, (KivIpmi*, uint16_t mask, TelnetCfgRecord*))                                   \
  KIV_SLOT_EXT(139, getKivTelnetCfg, (KivIpmi*, TelnetCfgRecord*))                                                  \
  KIV_SLOT_EXT(140, setKivWebServerCfg, (KivIpmi*, uint16_t mask, WebServerCfgRecord*))                             \
  KIV_SLOT_EXT(141, getKivWebServerCfg, (KivIpmi*, WebServerCfgRecord*))                                            \
  KIV_SLOT_EXT(142, setKivCrCfg, (KivIpmi*, uint16_t mask, CrCfgRecord*))                                           \
  KIV_SLOT_EXT(143, getKivCrCfg, (KivIpmi*, CrCfgRecord*))                                                          \
  KIV_SLOT_EXT(144, KivSetKivPostConsRedDisable, (KivIpmi*, uint16_t mask, ConsredDisableRecord*))                  \
  KIV_SLOT_EXT(145, KivGetKivPostConsRedDisable, (KivIpmi*, ConsredDisableRecord*))                                 \
  KIV_SLOT_EXT(146, KivSetKivLocalConsredDisable, (KivIpmi*, uint16_t mask, ConsredDisableRecord*))                 \
  KIV_SLOT_EXT(147, KivGetKivLocalConsredDisable, (KivIpmi*, ConsredDisableRecord*))                                \
  KIV_SLOT_EXT(148, setKivVmCfg, (KivIpmi*, uint16_t mask, VmCfgRecord*))                                           \
  KIV_SLOT_EXT(149, getKivVmCfg, (KivIpmi*, VmCfgRecord*))                                                          \
  KIV_SLOT(150, getKivStatus, (KivIpmi*, uint32_t * readyWord))                                                     \
  KIV_SLOT_EMPTY(151)                                                                                               \
  KIV_SLOT_EXT(152, getKivInfo, (KivIpmi*, KivInfoRecord*))                                                         \
  KIV_SLOT_EXT(153, getKivPostResult, (KivIpmi*, uint8_t * result251))                                              \
  KIV_SLOT_EXT(154, setKivFwUpdate, (KivIpmi*, uint16_t mask, FwUpdateRecord*))                                     \
  KIV_SLOT_EXT(155, getKivFwUpdate, (KivIpmi*, FwUpdateRecord*))                                                    \
  KIV_SLOT_EXT(156, kivStartTftpFwUpdate, (KivIpmi*))                                                               \
  KIV_SLOT_EXT(157, kivResetVmkeySize, (KivIpmi*))                                                                  \
  KIV_SLOT_EXT(158, setKivSerialShell, (KivIpmi*, uint16_t mask, SerialShellRecord*))                               \
  KIV_SLOT_EXT(159, getKivSerialShell, (KivIpmi*, SerialShellRecord*))                                              \
  KIV_SLOT_EXT(160, setKivMisc, (KivIpmi*, uint16_t mask, MiscRecord*))                                             \
  KIV_SLOT_EXT(161, getKivMisc, (KivIpmi*, MiscRecord*))                                                            \
  KIV_SLOT_EXT(162, setKivTimeZoneGroup, (KivIpmi*, uint16_t mask, TimeZoneGroupRecord*))                           \
  KIV_SLOT_EXT(163, getKivTimeZoneGroup, (KivIpmi*, TimeZoneGroupRecord*))                                          \
  KIV_SLOT_EXT(164, setKivOobSecurity, (KivIpmi*, uint16_t mask, OobSecurityRecord*))                               \
  KIV_SLOT_EXT(165, getKivOobSecurity, (KivIpmi*, OobSecurityRecord*))                                              \
  KIV_SLOT_EXT(166, getKivSessionInfo, (KivIpmi*, uint16_t * count, SessionInfoRecord*))                            \
  KIV_SLOT_EXT(167, getKivCoredump, (KivIpmi*, FileTransferBuffer*))                                                \
  KIV_SLOT_EXT(168, getKivlogRecordCount, (KivIpmi*, uint16_t*))                                                    \
  KIV_SLOT_EXT(169, getKivlogRecord, (KivIpmi*, uint16_t number, char* record1024))                                 \
  KIV_SLOT_EXT(170, getKivlog, (KivIpmi*, void* logCache))                                                          \
  KIV_SLOT_EXT(171, getKivTracelogRecordCount, (KivIpmi*, uint16_t*))                                               \
  KIV_SLOT_EXT(172, getKivTracelogRecord, (KivIpmi*, uint16_t number, char* record1024))                            \
  KIV_SLOT_EXT(173, getKivTracelog, (KivIpmi*, void* logCache))                                                     \
  KIV_SLOT_EXT(174, kivGenerateCsr, (KivIpmi*))                                                                     \
  KIV_SLOT_EXT(175, getKivCsr, (KivIpmi*, FileTransferBuffer*))                                                     \
  KIV_SLOT_EXT(176, getKivCsrStatus, (KivIpmi*, uint32_t*))                                                         \
  KIV_SLOT_EXT(177, getKivServerCert, (KivIpmi*, FileTransferBuffer*))                                              \
  KIV_SLOT_EXT(178, getKivServerCertView, (KivIpmi*, FileTransferBuffer*))                                          \
  KIV_SLOT_EXT(179, setKivServerCert, (KivIpmi*, FileTransferBuffer*))                                              \
  KIV_SLOT_EXT(180, setKivServerKey, (KivIpmi*, FileTransferBuffer*))                                               \
  KIV_SLOT_EXT(181, setKivUserCert, (KivIpmi*, uint8_t * userTransfer))                                             \
  KIV_SLOT_EXT(182, setKivUserCaCert, (KivIpmi*, uint8_t * userTransfer))                                           \
  KIV_SLOT_EXT(183, getKivUserCertView, (KivIpmi*, uint8_t * userTransfer))                                         \
  KIV_SLOT_EXT(184, getKivUserCaCertView, (KivIpmi*, uint8_t * userTransfer))                                       \
  KIV_SLOT_EXT(185, getKivCaCert, (KivIpmi*, FileTransferBuffer*))                                                  \
  KIV_SLOT_EXT(186, getKivCaCertView, (KivIpmi*, FileTransferBuffer*))                                              \
  KIV_SLOT_EXT(187, setKivCaCert, (KivIpmi*, FileTransferBuffer*))                                                  \
  KIV_SLOT_EXT(188, setKrbKeytab, (KivIpmi*, FileTransferBuffer*))                                                  \
  KIV_SLOT_EXT(189, setKivPKSSH, (KivIpmi*, uint8_t user, uint16_t mask, PKSSHRecord*, uint32_t * status))          \
  KIV_SLOT_EXT(190, getKivPKSSH, (KivIpmi*, uint8_t user, PKSSHRecord*, uint32_t * status))                         \
  KIV_SLOT_EXT(191, kivHardReset, (KivIpmi*))                                                                       \
  KIV_SLOT_EXT(192, kivSoftReset, (KivIpmi*))                                                                       \
  KIV_SLOT_EXT(193, kivGracefulReset, (KivIpmi*))                                                                   \
  KIV_SLOT_EXT(194, kivResetCfgToDefault, (KivIpmi*))                                                               \
  KIV_SLOT_EXT(195, kivClearKivlog, (KivIpmi*))                                                                     \
  KIV_SLOT_EXT(196, kivClearCoredump, (KivIpmi*))                                                                   \
  KIV_SLOT_EXT(197, kivStartFwupdatePhase1, (KivIpmi*))                                                             \
  KIV_SLOT_EXT(198, kivStartFwUpdatePhase2, (KivIpmi*))                                                             \
  KIV_SLOT_EXT(199, getKivFwUpdateStatus, (KivIpmi*, FwUpdateStatusRecord*))                                        \
  KIV_SLOT_EXT(200, getKivFwUpdateRollback, (KivIpmi*, uint8_t data))                                               \
  KIV_SLOT_EXT(201, kivTestEmailAlert, (KivIpmi*, uint8_t index))                                                   \
  KIV_SLOT_EXT(202, kivClrAsrScreen, (KivIpmi*))                                                                    \
  KIV_SLOT_EXT(203, kivVmDisconnect, (KivIpmi*))                                                                    \
  KIV_SLOT_EXT(204, getKivPowerGroupStatus, (KivIpmi*, uint8_t*))                                                   \
  KIV_SLOT_EXT(205, getKivPowerGroupAvailable, (KivIpmi*, uint16_t*))                                               \
  KIV_SLOT_EXT(206, getKivPowerGroupConsumption, (KivIpmi*, uint16_t*))                                             \
  KIV_SLOT_EXT(207, getKivPowerGroupMin, (KivIpmi*, uint16_t*))                                                     \
  KIV_SLOT_EXT(208, getKivPowerGroupMax, (KivIpmi*, uint16_t*))                                                     \
  KIV_SLOT_EXT(209, getKivPowerGroupCapWatts, (KivIpmi*, uint16_t*))                                                \
  KIV_SLOT_EXT(210, getKivPowerGroupPeakPower, (KivIpmi*, uint16_t*))                                               \
  KIV_SLOT_EXT(211, getKivPowerGroupPeakTime, (KivIpmi*, uint32_t*))                                                \
  KIV_SLOT_EXT(212, getKivPowerGroupEnabled, (KivIpmi*, uint8_t*))                                                  \
  KIV_SLOT_EXT(213, clearKivPowerData, (KivIpmi*, uint8_t))                                                         \
  KIV_SLOT_EXT(214, setKivPowerGroupCapWatts, (KivIpmi*, uint16_t))                                                 \
  KIV_SLOT_EXT(215, enableKivPowerGroupCap, (KivIpmi*, uint8_t))                                                    \
  KIV_SLOT_EXT(216, getKivPowerGetLastMinAvg, (KivIpmi*, uint16_t*))                                                \
  KIV_SLOT_EXT(217, getKivPowerGetLastHourAvg, (KivIpmi*, uint16_t*))                                               \
  KIV_SLOT_EXT(218, getKivPowerGetLastDayAvg, (KivIpmi*, uint16_t*))                                                \
  KIV_SLOT_EXT(219, getKivPowerGetLastWeekAvg, (KivIpmi*, uint16_t*))                                               \
  KIV_SLOT_EXT(220, getKivPowerGetLastHourMinPower, (KivIpmi*, uint16_t*))                                          \
  KIV_SLOT_EXT(221, getKivPowerGetLastHourMinTime, (KivIpmi*, uint32_t*))                                           \
  KIV_SLOT_EXT(222, getKivPowerGetLastHourMaxPower, (KivIpmi*, uint16_t*))                                          \
  KIV_SLOT_EXT(223, getKivPowerGetLastHourMaxTime, (KivIpmi*, uint32_t*))                                           \
  KIV_SLOT_EXT(224, getKivPowerGetLastDayMinPower, (KivIpmi*, uint16_t*))                                           \
  KIV_SLOT_EXT(225, getKivPowerGetLastDayMinTime, (KivIpmi*, uint32_t*))                                            \
  KIV_SLOT_EXT(226, getKivPowerGetLastDayMaxPower, (KivIpmi*, uint16_t*))                                           \
  KIV_SLOT_EXT(227, getKivPowerGetLastDayMaxTime, (KivIpmi*, uint32_t*))                                            \
  KIV_SLOT_EXT(228, getKivPowerGetLastWeekMinPower, (KivIpmi*, uint16_t*))                                          \
  KIV_SLOT_EXT(229, getKivPowerGetLastWeekMinTime, (KivIpmi*, uint32_t*))                                           \
  KIV_SLOT_EXT(230, getKivPowerGetLastWeekMaxPower, (KivIpmi*, uint16_t*))                                          \
  KIV_SLOT_EXT(231, getKivPowerGetLastWeekMaxTime, (KivIpmi*, uint32_t*))                                           \
  KIV_SLOT_EXT(232, getKivPowerGetInstHeadroom, (KivIpmi*, uint16_t*))                                              \
  KIV_SLOT_EXT(233, getKivPowerGetPeakHeadroom, (KivIpmi*, uint16_t*))                                              \
  KIV_SLOT_EXT(234, getKivPowerActualAmperage, (KivIpmi*, uint16_t*))                                               \
  KIV_SLOT_EXT(235, getKivPowerCumulPower, (KivIpmi*, uint32_t*))                                                   \
  KIV_SLOT_EXT(236, getKivPowerCumulPowTimeStamp, (KivIpmi*, uint32_t*))                                            \
  KIV_SLOT_EXT(237, getKivPowerPeakAmp, (KivIpmi*, uint16_t*))                                                      \
  KIV_SLOT_EXT(238, getKivPowerPeakAmpTimeStamp, (KivIpmi*, uint32_t*))                                             \
  KIV_SLOT_EXT(239, setPowerPeakPowerClear, (KivIpmi*, uint8_t))                                                    \
  KIV_SLOT_EXT(240, setKivPowerCumulPowerClear, (KivIpmi*, uint8_t))                                                \
  KIV_SLOT_EXT(241, getKivPciePowerAllocation, (KivIpmi*, uint16_t*))                                               \
  KIV_SLOT_EXT(242, setKivPciePowerAllocation, (KivIpmi*, uint16_t))                                                \
  KIV_SLOT_EXT(243, getKivPowerSupplyMaxInPower, (KivIpmi*, uint8_t supply, uint16_t*))                             \
  KIV_SLOT_EXT(244, getKivPowerSupplyMaxOpPower, (KivIpmi*, uint8_t supply, uint16_t*))                             \
  KIV_SLOT_EXT(245, getKivPowerSupplyFwVer, (KivIpmi*, uint8_t supply, char* version8))                             \
  KIV_SLOT_EXT(246, getKivPowerSupplyStatus, (KivIpmi*, uint8_t supply, uint8_t*))                                  \
  KIV_SLOT_EXT(247, getKivPowerSupplyCurrDraw, (KivIpmi*, uint8_t supply, uint16_t*))                               \
  KIV_SLOT_EXT(248, getKivPowerSupplyType, (KivIpmi*, uint8_t supply, uint16_t*))                                   \
  KIV_SLOT_EXT(249, getKivTapvolSDSize, (KivIpmi*, uint32_t*, uint32_t * status))                                   \
  KIV_SLOT_EMPTY(250)                                                                                               \
  KIV_SLOT_EXT(251, getKivTapvolSDAvailableSize, (KivIpmi*, uint32_t*, uint32_t * status))                          \
  KIV_SLOT_EXT(252, getKivTapvolSDHealth, (KivIpmi*, uint32_t*, uint32_t * status))                                 \
  KIV_SLOT_EXT(253, getKivTapvolSDType, (KivIpmi*, uint32_t*, uint32_t * status))                                   \
  KIV_SLOT_EXT(254, getKivTapvolSDEnabled, (KivIpmi*, uint32_t*, uint32_t * status))                                \
  KIV_SLOT_EXT(255, setKivTapvolSDEnable, (KivIpmi*, uint32_t * request, uint32_t * status))                        \
  KIV_SLOT_EMPTY(256)                                                                                               \
  KIV_SLOT_EXT(257, getKivTapvolSDWriteProtect, (KivIpmi*, uint32_t*, uint32_t * status))                           \
  KIV_SLOT_EXT(258, getKivTapvolSDBootPartition,                                                                    \
               (KivIpmi*, uint32_t * partition, uint8_t * label8, uint32_t * status))                               \
  KIV_SLOT_EXT(259, setKivTapvolSDBootPartition,                                                                    \
               (KivIpmi*, uint32_t * partition, const uint8_t* label6, uint32_t* status))                           \
  KIV_SLOT_EXT(260, getKivTapvolSDStatus, (KivIpmi*, TapvolStatusEntry*, uint32_t * status))                        \
  KIV_SLOT_EXT(261, getKivTapvolSDInitialized, (KivIpmi*, uint32_t*, uint32_t * status))                            \
  KIV_SLOT_EXT(262, getKivTapvolSDPresent, (KivIpmi*, uint32_t*, uint32_t * status))                                \
  KIV_SLOT_EXT(263, getTapvolPartitionSize, (KivIpmi*, uint8_t partition, uint32_t*, uint32_t * status))            \
  KIV_SLOT_EXT(264, getTapvolPartitionEmulationType, (KivIpmi*, uint8_t partition, uint32_t*, uint32_t * status))   \
  KIV_SLOT_EXT(265, getTapvolPartitionOSVolLabel, (KivIpmi*, uint8_t partition, char* label6, uint32_t* status))    \
  KIV_SLOT_EMPTY(266)                                                                                               \
  KIV_SLOT_EMPTY(267)                                                                                               \
  KIV_SLOT_EXT(268, getTapvolPartitionFormatType, (KivIpmi*, uint8_t partition, uint32_t*, uint32_t * status))      \
  KIV_SLOT_EXT(269, getTapvolPartitionAccessType, (KivIpmi*, uint8_t partition, uint32_t*, uint32_t * status))      \
  KIV_SLOT_EXT(270, setTapvolPartitionAccessType, (KivIpmi*, uint32_t access, uint16_t * mask, uint32_t * status))  \
  KIV_SLOT_EXT(271, getTapvolPartitionAttachState, (KivIpmi*, uint8_t partition, uint32_t*, uint32_t * status))     \
  KIV_SLOT_EXT(272, setTapvolPartitionAttach, (KivIpmi*, uint16_t mask, uint32_t * status))                         \
  KIV_SLOT_EXT(273, setTapvolPartitionDetach, (KivIpmi*, uint16_t mask, uint32_t * status))                         \
  KIV_SLOT_EXT(274, getKivTapvolPartitionStatus, (KivIpmi*, TapvolStatusEntry * entries16, uint32_t * status))      \
  KIV_SLOT_EXT(275, getKivTapvolPartitionStatusIndex,                                                               \
               (KivIpmi*, TapvolStatusEntry*, uint8_t partition, uint32_t * status))                                \
  KIV_SLOT_EXT(276, getKivTapvolPartitionIndexInfo, (KivIpmi*, uint16_t * presence, uint32_t * status))             \
  KIV_SLOT_EXT(277, TapvolPartitionCreate,                                                                          \
               (KivIpmi*, uint8_t partition, const char* label6, uint8_t emulation, uint8_t format, uint8_t access, \
                uint32_t sizeMb, uint32_t* status))                                                                 \
  KIV_SLOT_EXT(278, TapvolPartitionDelete, (KivIpmi*, uint16_t mask, uint32_t * status))                            \
  KIV_SLOT_EXT(279, getKivVMediaSharingGroup, (KivIpmi*, VMediaSharingGroupRecord*))                                \
  KIV_SLOT_EXT(280, setKivVMediaSharingGroup, (KivIpmi*, uint16_t mask, VMediaSharingGroupRecord*))                 \
  KIV_SLOT_EXT(281, getKivRemoteSysLogGroup, (KivIpmi*, RemoteSysLogGroupRecord*))                                  \
  KIV_SLOT_EXT(282, setKivRemoteSysLogGroup, (KivIpmi*, uint16_t mask, RemoteSysLogGroupRecord*))                   \
  KIV_SLOT(283, getPetIpv6AlertDest, (KivIpmi*, uint8_t destination, char* address40))                              \
  KIV_SLOT(284, setPetIpv6AlertDest, (KivIpmi*, uint8_t destination, const char* address))                          \
  KIV_SLOT_EXT(285, KivSetKivPostConfigDisable, (KivIpmi*, uint16_t mask, CfgDisableRecord*))                       \
  KIV_SLOT_EXT(286, KivGetKivPostConfigDisable, (KivIpmi*, CfgDisableRecord*))                                      \
  KIV_SLOT_EXT(287, KivSetKivLocalConfigDisable, (KivIpmi*, uint16_t mask, CfgDisableRecord*))                      \
  KIV_SLOT_EXT(288, KivGetKivLocalConfigDisable, (KivIpmi*, CfgDisableRecord*))                                     \
  KIV_SLOT_PRIVATE(289)                                                                                             \
  KIV_SLOT_EXT(290, setKivAdSrvLookUp, (KivIpmi*, uint16_t mask, AdSrvLookUpRecord*))                               \
  KIV_SLOT_EXT(291, getKivAdSrvLookUp, (KivIpmi*, AdSrvLookUpRecord*))                                              \
  KIV_SLOT(292, getKivSensorRedundancyPolicy, (KivIpmi*, uint8_t redundancy, uint8_t * policy))                     \
  KIV_SLOT(293, setKivSensorRedundancyPolicy, (KivIpmi*, uint8_t redundancy, uint8_t policy))                       \
  KIV_SLOT(294, getKivSensorRedundancyCap, (KivIpmi*, uint8_t redundancy, uint8_t * caps))                          \
  KIV_SLOT(295, getKivSensorRedundancyStatus, (KivIpmi*, uint8_t redundancy, uint8_t * state))                      \
  KIV_SLOT_EXT(296, setKivSessionClose, (KivIpmi*, uint8_t selector, SessionCloseRecord*, uint32_t * cc))           \
  KIV_SLOT(297, getNicSelection, (KivIpmi*, uint8_t*))                                                              \
  KIV_SLOT(298, getLOMStatus, (KivIpmi*, uint8_t * selectorAndResult))                                              \
  KIV_SLOT(299, KcsPtKivCheckMw, (KivIpmi*, uint32_t * availability))                                               \
  KIV_SLOT(300, KcsPtKivProcessCmd, (KivIpmi*, const char* command, char* reply, uint32_t replyCapacity))           \
  KIV_SLOT(301, KcsPtKivTransferFile, (KivIpmi*, const uint8_t* file, uint8_t type, uint32_t length))               \
  KIV_SLOT(302, KcsPtKivReceiveFile, (KivIpmi*, uint8_t * file, uint8_t type, uint32_t capacity))                   \
  KIV_SLOT(303, KcsPtSetDebug, (void))
