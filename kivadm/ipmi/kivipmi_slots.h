// The 304 slots of the controller interface table KivIpmi, in slot order.
//
//   KIV_SLOT(n, name, (arguments))   operation n; the arguments begin with the table
//   KIV_SLOT_EMPTY(n)                slot n stays null and is never called
//   KIV_SLOT_PRIVATE(n)              slot n holds the KivIpmiPrivateData pointer
//
// Record types are those of the settings groups and IPMI records; they are
// declared in kivipmi.h and defined by the areas that fill them.
// (No include guard: this list is expanded several times.)

#define KIV_IPMI_SLOT_LIST(KIV_SLOT, KIV_SLOT_EMPTY, KIV_SLOT_PRIVATE)                                       \
  KIV_SLOT(0, getSysInfo, (KivIpmi*, SysInfoRecord*))                                                     \
  KIV_SLOT(1, getBiosVersion, (KivIpmi*, uint32_t* encoding, char* text256))                              \
  KIV_SLOT(2, getHostname, (KivIpmi*, uint32_t* encoding, char* text256))                                 \
  KIV_SLOT(3, getOsName, (KivIpmi*, uint32_t* encoding, char* text256))                                   \
  KIV_SLOT(4, getBmcInfo, (KivIpmi*, BmcInfoRecord*))                                                     \
  KIV_SLOT(5, getWatchdogTimer, (KivIpmi*, WatchdogTimerRecord*))                                         \
  KIV_SLOT(6, getNumbOfSdrEntries, (KivIpmi*, uint16_t*))                                                 \
  KIV_SLOT(7, getFirstSdrRecordNum, (KivIpmi*, uint16_t*))                                                \
  KIV_SLOT(8, getSdr, (KivIpmi*, uint16_t index, SDRRecord*, uint16_t* next))                             \
  KIV_SLOT(9, getSelTime, (KivIpmi*, uint32_t*))                                                          \
  KIV_SLOT(10, getNumbOfSelEntries, (KivIpmi*, uint16_t*))                                                \
  KIV_SLOT(11, getFirstSelRecordID, (KivIpmi*, uint16_t*))                                                \
  KIV_SLOT(12, getSel, (KivIpmi*, uint16_t index, SELEntry*, uint16_t* next))                             \
  KIV_SLOT(13, convertSelToString,                                                                        \
           (KivIpmi*, SELEntry*, char* desc, uint16_t descLen, char* date, uint16_t dateLen, uint8_t* sev)) \
  KIV_SLOT(14, clearSel, (KivIpmi*))                                                                      \
  KIV_SLOT(15, getChassisStatus, (KivIpmi*, ChassisStatusRecord*))                                        \
  KIV_SLOT(16, executeChassisCtrl, (KivIpmi*, uint8_t control))                                           \
  KIV_SLOT(17, setLanChanState, (KivIpmi*, uint32_t state))                                               \
  KIV_SLOT(18, getLanChanState, (KivIpmi*, uint32_t*))                                                    \
  KIV_SLOT(19, setLanChanPrivLimit, (KivIpmi*, uint32_t privilege))                                       \
  KIV_SLOT(20, getLanChanPrivLimit, (KivIpmi*, uint32_t*))                                                \
  KIV_SLOT(21, setPetState, (KivIpmi*, uint32_t state))                                                   \
  KIV_SLOT(22, getPetState, (KivIpmi*, uint32_t*))                                                        \
  KIV_SLOT(23, getPefTblEntry, (KivIpmi*, uint8_t filter, uint8_t* entry20))                              \
  KIV_SLOT(24, setPefTblEntryAction, (KivIpmi*, uint8_t filter, uint8_t action))                          \
  KIV_SLOT(25, getPefTblEntryAction, (KivIpmi*, uint8_t filter, uint32_t*))                               \
  KIV_SLOT(26, setPefTblEntryState, (KivIpmi*, uint8_t filter, uint32_t state))                           \
  KIV_SLOT(27, getPefTblEntryState, (KivIpmi*, uint8_t filter, uint32_t*))                                \
  KIV_SLOT(28, setPefAlertPolicyTblEntryState, (KivIpmi*, uint8_t entry, uint32_t state))                 \
  KIV_SLOT(29, getPefAlertPolicyTblEntryState, (KivIpmi*, uint8_t entry, uint32_t*))                      \
  KIV_SLOT(30, setSerialChanPrivLimit, (KivIpmi*, uint8_t privilege))                                     \
  KIV_SLOT(31, getSerialChanPrivLimit, (KivIpmi*, uint32_t*))                                             \
  KIV_SLOT(32, setUserIpmiLanState, (KivIpmi*, uint8_t user, uint32_t state))                             \
  KIV_SLOT(33, getUserIpmiLanState, (KivIpmi*, uint8_t user, uint32_t*))                                  \
  KIV_SLOT(34, setUserIpmiLanPriv, (KivIpmi*, uint8_t user, uint32_t privilege))                          \
  KIV_SLOT(35, getUserIpmiLanPriv, (KivIpmi*, uint8_t user, uint32_t*))                                   \
  KIV_SLOT(36, setUserIpmiSerialPriv, (KivIpmi*, uint8_t user, uint32_t privilege))                       \
  KIV_SLOT(37, getUserIpmiSerialPriv, (KivIpmi*, uint8_t user, uint32_t*))                                \
  KIV_SLOT(38, setUsername, (KivIpmi*, uint8_t user, const char* name))                                   \
  KIV_SLOT(39, getUsername, (KivIpmi*, uint8_t user, char* name16))                                       \
  KIV_SLOT(40, setPassword, (KivIpmi*, uint8_t user, const char* password))                               \
  KIV_SLOT(41, validateUser, (KivIpmi*, uint8_t user, const char* name, const char* password))            \
  KIV_SLOT(42, setUserState, (KivIpmi*, uint8_t user, uint32_t operation))                                \
  KIV_SLOT(43, getUserState, (KivIpmi*, uint8_t user, uint32_t*))                                         \
  KIV_SLOT(44, setUserIpmiSolState, (KivIpmi*, uint8_t user, uint32_t flag))                              \
  KIV_SLOT(45, getUserIpmiSolState, (KivIpmi*, uint8_t user, uint32_t*))                                  \
  KIV_SLOT(46, getMaxActiveSessions, (KivIpmi*, uint32_t*))                                               \
  KIV_SLOT(47, getNumbActiveSessions, (KivIpmi*, uint32_t*))                                              \
  KIV_SLOT(48, initiatePetAlertImmed, (KivIpmi*, uint8_t destination, uint8_t alertString))               \
  KIV_SLOT(49, setLanPetCommunityName, (KivIpmi*, const char* community))                                 \
  KIV_SLOT(50, getLanPetCommunityName, (KivIpmi*, char* community19))                                     \
  KIV_SLOT(51, setPetAlertDest, (KivIpmi*, uint8_t destination, const uint8_t* address4))                 \
  KIV_SLOT(52, getPetAlertDest, (KivIpmi*, uint8_t destination, uint8_t* address4))                       \
  KIV_SLOT(53, setNicGateway, (KivIpmi*, const uint8_t* address4))                                        \
  KIV_SLOT(54, getNicGateway, (KivIpmi*, uint8_t* address4))                                              \
  KIV_SLOT(55, setNicIpAddr, (KivIpmi*, const uint8_t* address4))                                         \
  KIV_SLOT(56, getNicIpAddr, (KivIpmi*, uint8_t* address4))                                               \
  KIV_SLOT(57, getNicMacAddr, (KivIpmi*, uint8_t* mac6))                                                  \
  KIV_SLOT(58, setNicSubnetMask, (KivIpmi*, const uint8_t* mask4))                                        \
  KIV_SLOT(59, getNicSubnetMask, (KivIpmi*, uint8_t* mask4))                                              \
  KIV_SLOT(60, setNicUseDhcpState, (KivIpmi*, uint32_t state))                                            \
  KIV_SLOT(61, getNicUseDhcpState, (KivIpmi*, uint32_t*))                                                 \
  KIV_SLOT(62, setNicVlanState, (KivIpmi*, uint32_t state))                                               \
  KIV_SLOT(63, getNicVlanState, (KivIpmi*, uint32_t*))                                                    \
  KIV_SLOT(64, setNicVlanID, (KivIpmi*, uint16_t id))                                                     \
  KIV_SLOT(65, getNicVlanID, (KivIpmi*, uint16_t*))                                                       \
  KIV_SLOT(66, setNicVlanPriority, (KivIpmi*, uint32_t priority))                                         \
  KIV_SLOT(67, getNicVlanPriority, (KivIpmi*, uint8_t*))                                                  \
  KIV_SLOT(68, setChanSecurityKey, (KivIpmi*, uint8_t keyId, const uint8_t* key20))                       \
  KIV_SLOT_EMPTY(69)                                                                                      \
  KIV_SLOT(70, setSerialEchoCtrlState, (KivIpmi*, uint32_t state))                                        \
  KIV_SLOT(71, getSerialEchoCtrlState, (KivIpmi*, uint32_t*))                                             \
  KIV_SLOT(72, setSerialHandshakeState, (KivIpmi*, uint32_t state))                                       \
  KIV_SLOT(73, getSerialHandshakeState, (KivIpmi*, uint32_t*))                                            \
  KIV_SLOT(74, setSerialLineEditState, (KivIpmi*, uint32_t state))                                        \
  KIV_SLOT(75, getSerialLineEditState, (KivIpmi*, uint32_t*))                                             \
  KIV_SLOT(76, setSolState, (KivIpmi*, uint32_t state))                                                   \
  KIV_SLOT(77, getSolState, (KivIpmi*, uint32_t*))                                                        \
  KIV_SLOT(78, setSerialBaudRate, (KivIpmi*, uint32_t rate))                                              \
  KIV_SLOT(79, getSerialBaudRate, (KivIpmi*, uint32_t*))                                                  \
  KIV_SLOT(80, setSerialConnectMode, (KivIpmi*, uint32_t mode))                                           \
  KIV_SLOT(81, getSerialConnectMode, (KivIpmi*, uint32_t*))                                               \
  KIV_SLOT(82, setSerialDelBkspState, (KivIpmi*, uint32_t state))                                         \
  KIV_SLOT(83, getSerialDelBkspState, (KivIpmi*, uint32_t*))                                              \
  KIV_SLOT(84, setSerialFlowCtrl, (KivIpmi*, uint32_t flow))                                              \
  KIV_SLOT(85, getSerialFlowCtrl, (KivIpmi*, uint32_t*))                                                  \
  KIV_SLOT(86, setSerialInputNewLineSeq, (KivIpmi*, uint32_t code))                                       \
  KIV_SLOT(87, getSerialInputNewLineSeq, (KivIpmi*, uint32_t*))                                           \
  KIV_SLOT(88, setSerialNewLineSeq, (KivIpmi*, uint32_t code))                                            \
  KIV_SLOT(89, getSerialNewLineSeq, (KivIpmi*, uint32_t*))                                                \
  KIV_SLOT(90, setSolAccumInterval, (KivIpmi*, uint32_t interval))                                        \
  KIV_SLOT(91, getSolAccumInterval, (KivIpmi*, uint8_t*))                                                 \
  KIV_SLOT(92, setSolBaudRate, (KivIpmi*, uint32_t rate))                                                 \
  KIV_SLOT(93, getSolBaudRate, (KivIpmi*, uint32_t*))                                                     \
  KIV_SLOT(94, setSolMinReqPriv, (KivIpmi*, uint32_t privilege))                                          \
  KIV_SLOT(95, getSolMinReqPriv, (KivIpmi*, uint32_t*))                                                   \
  KIV_SLOT(96, setSolSendThld, (KivIpmi*, uint32_t threshold))                                            \
  KIV_SLOT(97, getSolSendThld, (KivIpmi*, uint8_t*))                                                      \
  KIV_SLOT(98, setKivIpv6Group, (KivIpmi*, uint16_t mask, IPv6GroupRecord*))                              \
  KIV_SLOT(99, getKivIpv6Group, (KivIpmi*, IPv6GroupRecord*))                                             \
  KIV_SLOT(100, getKivIPv6ExtGroup, (KivIpmi*, IPv6ExtGroupRecord*))                                      \
  KIV_SLOT(101, setKivIPv6ExtGroup, (KivIpmi*, uint16_t mask, IPv6ExtGroupRecord*))                       \
  KIV_SLOT(102, setKivIPSecGroup, (KivIpmi*, uint8_t index, uint16_t mask, IPSecGroupRecord*))            \
  KIV_SLOT(103, getKivIPSecGroup, (KivIpmi*, uint8_t index, IPSecGroupRecord*))                           \
  KIV_SLOT(104, setKivIkeGroup, (KivIpmi*, uint8_t index, uint16_t mask, IkeGroupRecord*))                \
  KIV_SLOT(105, getKivIkeGroup, (KivIpmi*, uint8_t index, IkeGroupRecord*))                               \
  KIV_SLOT(106, getKivIPv6URLGroup, (KivIpmi*, IPv6URLGroupRecord*))                                      \
  KIV_SLOT(107, setKivIPv6URLGroup, (KivIpmi*, uint16_t mask, IPv6URLGroupRecord*))                       \
  KIV_SLOT(108, setKivNicLinkSetGroup, (KivIpmi*, uint16_t mask, NicLinkSetGroupRecord*))                 \
  KIV_SLOT(109, getKivNicLinkSetGroup, (KivIpmi*, NicLinkSetGroupRecord*))                                \
  KIV_SLOT(110, setKivNicTeamingGroup, (KivIpmi*, uint16_t mask, NicTeamingGroupRecord*))                 \
  KIV_SLOT(111, getKivNicTeamingGroup, (KivIpmi*, NicTeamingGroupRecord*))                                \
  KIV_SLOT(112, setKivLanTuneGroup, (KivIpmi*, uint16_t mask, LanTuneGroupRecord*))                       \
  KIV_SLOT(113, getKivLanTuneGroup, (KivIpmi*, LanTuneGroupRecord*))                                      \
  KIV_SLOT(114, setKivUserPriv, (KivIpmi*, uint8_t user, uint32_t privilege))                             \
  KIV_SLOT(115, getKivUserPriv, (KivIpmi*, uint8_t user, uint32_t*))                                      \
  KIV_SLOT(116, setKivSnmpGroup, (KivIpmi*, uint16_t mask, SnmpGroupRecord*))                             \
  KIV_SLOT(117, getKivSnmpGroup, (KivIpmi*, SnmpGroupRecord*))                                            \
  KIV_SLOT(118, setKivDnsDdnsGroup, (KivIpmi*, uint16_t mask, DnsDdnsGroupRecord*))                       \
  KIV_SLOT(119, getKivDnsDdnsGroup, (KivIpmi*, DnsDdnsGroupRecord*))                                      \
  KIV_SLOT(120, setKivAdCfg, (KivIpmi*, uint16_t mask, AdCfgRecord*))                                     \
  KIV_SLOT(121, getKivAdCfg, (KivIpmi*, AdCfgRecord*))                                                    \
  KIV_SLOT(122, setKivLDAPCfg, (KivIpmi*, uint16_t mask, LDAPCfgRecord*))                                 \
  KIV_SLOT(123, getKivLDAPCfg, (KivIpmi*, LDAPCfgRecord*))                                                \
  KIV_SLOT(124, setKivUdCfg, (KivIpmi*, uint8_t index, uint16_t mask, UdCfgRecord*))                      \
  KIV_SLOT(125, getKivUdCfg, (KivIpmi*, uint8_t index, UdCfgRecord*))                                     \
  KIV_SLOT(126, setKivSmartCardCfg, (KivIpmi*, uint16_t mask, SmartCardCfgRecord*))                       \
  KIV_SLOT(127, getKivSmartCardCfg, (KivIpmi*, SmartCardCfgRecord*))                                      \
  KIV_SLOT(128, setKivSsadCfg, (KivIpmi*, uint8_t index, uint16_t mask, SsadCfgRecord*))                  \
  KIV_SLOT(129, getKivSsadCfg, (KivIpmi*, uint8_t index, SsadCfgRecord*))                                 \
  KIV_SLOT(130, setKivLDAPRoleGroupCfg, (KivIpmi*, uint8_t index, uint16_t mask, LDAPRoleGroupCfgRecord*)) \
  KIV_SLOT(131, getKivLDAPRoleGroupCfg, (KivIpmi*, uint8_t index, LDAPRoleGroupCfgRecord*))               \
  KIV_SLOT(132, setKivEmailAlertCfg, (KivIpmi*, uint8_t index, uint16_t mask, EmailAlertCfgRecord*))      \
  KIV_SLOT(133, getKivEmailAlertCfg, (KivIpmi*, uint8_t index, EmailAlertCfgRecord*))                     \
  KIV_SLOT(134, setKivSslCfg, (KivIpmi*, uint16_t mask, SslCfgRecord*))                                   \
  KIV_SLOT(135, getKivSslCfg, (KivIpmi*, SslCfgRecord*))                                                  \
  KIV_SLOT(136, setKivSshCfg, (KivIpmi*, uint16_t mask, SshCfgRecord*))                                   \
  KIV_SLOT(137, getKivSshCfg, (KivIpmi*, SshCfgRecord*))                                                  \
  KIV_SLOT(138, setKivTelnetCfg, (KivIpmi*, uint16_t mask, TelnetCfgRecord*))                             \
  KIV_SLOT(139, getKivTelnetCfg, (KivIpmi*, TelnetCfgRecord*))                                            \
  KIV_SLOT(140, setKivWebServerCfg, (KivIpmi*, uint16_t mask, WebServerCfgRecord*))                       \
  KIV_SLOT(141, getKivWebServerCfg, (KivIpmi*, WebServerCfgRecord*))                                      \
  KIV_SLOT(142, setKivCrCfg, (KivIpmi*, uint16_t mask, CrCfgRecord*))                                     \
  KIV_SLOT(143, getKivCrCfg, (KivIpmi*, CrCfgRecord*))                                                    \
  KIV_SLOT(144, KivSetKivPostConsRedDisable, (KivIpmi*, uint16_t mask, ConsredDisableRecord*))            \
  KIV_SLOT(145, KivGetKivPostConsRedDisable, (KivIpmi*, ConsredDisableRecord*))                           \
  KIV_SLOT(146, KivSetKivLocalConsredDisable, (KivIpmi*, uint16_t mask, ConsredDisableRecord*))           \
  KIV_SLOT(147, KivGetKivLocalConsredDisable, (KivIpmi*, ConsredDisableRecord*))                          \
  KIV_SLOT(148, setKivVmCfg, (KivIpmi*, uint16_t mask, VmCfgRecord*))                                     \
  KIV_SLOT(149, getKivVmCfg, (KivIpmi*, VmCfgRecord*))                                                    \
  KIV_SLOT(150, getKivStatus, (KivIpmi*, uint32_t* readyWord))                                            \
  KIV_SLOT_EMPTY(151)                                                                                     \
  KIV_SLOT(152, getKivInfo, (KivIpmi*, KivInfoRecord*))                                                   \
  KIV_SLOT(153, getKivPostResult, (KivIpmi*, uint8_t* result251))                                         \
  KIV_SLOT(154, setKivFwUpdate, (KivIpmi*, uint16_t mask, FwUpdateRecord*))                               \
  KIV_SLOT(155, getKivFwUpdate, (KivIpmi*, FwUpdateRecord*))                                              \
  KIV_SLOT(156, kivStartTftpFwUpdate, (KivIpmi*))                                                         \
  KIV_SLOT(157, kivResetVmkeySize, (KivIpmi*))                                                            \
  KIV_SLOT(158, setKivSerialShell, (KivIpmi*, uint16_t mask, SerialShellRecord*))                         \
  KIV_SLOT(159, getKivSerialShell, (KivIpmi*, SerialShellRecord*))                                        \
  KIV_SLOT(160, setKivMisc, (KivIpmi*, uint16_t mask, MiscRecord*))                                       \
  KIV_SLOT(161, getKivMisc, (KivIpmi*, MiscRecord*))                                                      \
  KIV_SLOT(162, setKivTimeZoneGroup, (KivIpmi*, uint16_t mask, TimeZoneGroupRecord*))                     \
  KIV_SLOT(163, getKivTimeZoneGroup, (KivIpmi*, TimeZoneGroupRecord*))                                    \
  KIV_SLOT(164, setKivOobSecurity, (KivIpmi*, uint16_t mask, OobSecurityRecord*))                         \
  KIV_SLOT(165, getKivOobSecurity, (KivIpmi*, OobSecurityRecord*))                                        \
  KIV_SLOT(166, getKivSessionInfo, (KivIpmi*, uint16_t* count, SessionInfoRecord*))                       \
  KIV_SLOT(167, getKivCoredump, (KivIpmi*, FileTransferBuffer*))                                          \
  KIV_SLOT(168, getKivlogRecordCount, (KivIpmi*, uint16_t*))                                              \
  KIV_SLOT(169, getKivlogRecord, (KivIpmi*, uint16_t number, char* record1024))                           \
  KIV_SLOT(170, getKivlog, (KivIpmi*, void* logCache))                                                    \
  KIV_SLOT(171, getKivTracelogRecordCount, (KivIpmi*, uint16_t*))                                         \
  KIV_SLOT(172, getKivTracelogRecord, (KivIpmi*, uint16_t number, char* record1024))                      \
  KIV_SLOT(173, getKivTracelog, (KivIpmi*, void* logCache))                                               \
  KIV_SLOT(174, kivGenerateCsr, (KivIpmi*))                                                               \
  KIV_SLOT(175, getKivCsr, (KivIpmi*, FileTransferBuffer*))                                               \
  KIV_SLOT(176, getKivCsrStatus, (KivIpmi*, uint32_t*))                                                   \
  KIV_SLOT(177, getKivServerCert, (KivIpmi*, FileTransferBuffer*))                                        \
  KIV_SLOT(178, getKivServerCertView, (KivIpmi*, FileTransferBuffer*))                                    \
  KIV_SLOT(179, setKivServerCert, (KivIpmi*, FileTransferBuffer*))                                        \
  KIV_SLOT(180, setKivServerKey, (KivIpmi*, FileTransferBuffer*))                                         \
  KIV_SLOT(181, setKivUserCert, (KivIpmi*, uint8_t* userTransfer))                                        \
  KIV_SLOT(182, setKivUserCaCert, (KivIpmi*, uint8_t* userTransfer))                                      \
  KIV_SLOT(183, getKivUserCertView, (KivIpmi*, uint8_t* userTransfer))                                    \
  KIV_SLOT(184, getKivUserCaCertView, (KivIpmi*, uint8_t* userTransfer))                                  \
  KIV_SLOT(185, getKivCaCert, (KivIpmi*, FileTransferBuffer*))                                            \
  KIV_SLOT(186, getKivCaCertView, (KivIpmi*, FileTransferBuffer*))                                        \
  KIV_SLOT(187, setKivCaCert, (KivIpmi*, FileTransferBuffer*))                                            \
  KIV_SLOT(188, setKrbKeytab, (KivIpmi*, FileTransferBuffer*))                                            \
  KIV_SLOT(189, setKivPKSSH, (KivIpmi*, uint8_t user, uint16_t mask, PKSSHRecord*, uint32_t* status))     \
  KIV_SLOT(190, getKivPKSSH, (KivIpmi*, uint8_t user, PKSSHRecord*, uint32_t* status))                    \
  KIV_SLOT(191, kivHardReset, (KivIpmi*))                                                                 \
  KIV_SLOT(192, kivSoftReset, (KivIpmi*))                                                                 \
  KIV_SLOT(193, kivGracefulReset, (KivIpmi*))                                                             \
  KIV_SLOT(194, kivResetCfgToDefault, (KivIpmi*))                                                         \
  KIV_SLOT(195, kivClearKivlog, (KivIpmi*))                                                               \
  KIV_SLOT(196, kivClearCoredump, (KivIpmi*))                                                             \
  KIV_SLOT(197, kivStartFwupdatePhase1, (KivIpmi*))                                                       \
  KIV_SLOT(198, kivStartFwUpdatePhase2, (KivIpmi*))                                                       \
  KIV_SLOT(199, getKivFwUpdateStatus, (KivIpmi*, FwUpdateStatusRecord*))                                  \
  KIV_SLOT(200, getKivFwUpdateRollback, (KivIpmi*, uint8_t data))                                         \
  KIV_SLOT(201, kivTestEmailAlert, (KivIpmi*, uint8_t index))                                             \
  KIV_SLOT(202, kivClrAsrScreen, (KivIpmi*))                                                              \
  KIV_SLOT(203, kivVmDisconnect, (KivIpmi*))                                                              \
  KIV_SLOT(204, getKivPowerGroupStatus, (KivIpmi*, uint8_t*))                                             \
  KIV_SLOT(205, getKivPowerGroupAvailable, (KivIpmi*, uint16_t*))                                         \
  KIV_SLOT(206, getKivPowerGroupConsumption, (KivIpmi*, uint16_t*))                                       \
  KIV_SLOT(207, getKivPowerGroupMin, (KivIpmi*, uint16_t*))                                               \
  KIV_SLOT(208, getKivPowerGroupMax, (KivIpmi*, uint16_t*))                                               \
  KIV_SLOT(209, getKivPowerGroupCapWatts, (KivIpmi*, uint16_t*))                                          \
  KIV_SLOT(210, getKivPowerGroupPeakPower, (KivIpmi*, uint16_t*))                                         \
  KIV_SLOT(211, getKivPowerGroupPeakTime, (KivIpmi*, uint32_t*))                                          \
  KIV_SLOT(212, getKivPowerGroupEnabled, (KivIpmi*, uint8_t*))                                            \
  KIV_SLOT(213, clearKivPowerData, (KivIpmi*, uint8_t))                                                   \
  KIV_SLOT(214, setKivPowerGroupCapWatts, (KivIpmi*, uint16_t))                                           \
  KIV_SLOT(215, enableKivPowerGroupCap, (KivIpmi*, uint8_t))                                              \
  KIV_SLOT(216, getKivPowerGetLastMinAvg, (KivIpmi*, uint16_t*))                                          \
  KIV_SLOT(217, getKivPowerGetLastHourAvg, (KivIpmi*, uint16_t*))                                         \
  KIV_SLOT(218, getKivPowerGetLastDayAvg, (KivIpmi*, uint16_t*))                                          \
  KIV_SLOT(219, getKivPowerGetLastWeekAvg, (KivIpmi*, uint16_t*))                                         \
  KIV_SLOT(220, getKivPowerGetLastHourMinPower, (KivIpmi*, uint16_t*))                                    \
  KIV_SLOT(221, getKivPowerGetLastHourMinTime, (KivIpmi*, uint32_t*))                                     \
  KIV_SLOT(222, getKivPowerGetLastHourMaxPower, (KivIpmi*, uint16_t*))                                    \
  KIV_SLOT(223, getKivPowerGetLastHourMaxTime, (KivIpmi*, uint32_t*))                                     \
  KIV_SLOT(224, getKivPowerGetLastDayMinPower, (KivIpmi*, uint16_t*))                                     \
  KIV_SLOT(225, getKivPowerGetLastDayMinTime, (KivIpmi*, uint32_t*))                                      \
  KIV_SLOT(226, getKivPowerGetLastDayMaxPower, (KivIpmi*, uint16_t*))                                     \
  KIV_SLOT(227, getKivPowerGetLastDayMaxTime, (KivIpmi*, uint32_t*))                                      \
  KIV_SLOT(228, getKivPowerGetLastWeekMinPower, (KivIpmi*, uint16_t*))                                    \
  KIV_SLOT(229, getKivPowerGetLastWeekMinTime, (KivIpmi*, uint32_t*))                                     \
  KIV_SLOT(230, getKivPowerGetLastWeekMaxPower, (KivIpmi*, uint16_t*))                                    \
  KIV_SLOT(231, getKivPowerGetLastWeekMaxTime, (KivIpmi*, uint32_t*))                                     \
  KIV_SLOT(232, getKivPowerGetInstHeadroom, (KivIpmi*, uint16_t*))                                        \
  KIV_SLOT(233, getKivPowerGetPeakHeadroom, (KivIpmi*, uint16_t*))                                        \
  KIV_SLOT(234, getKivPowerActualAmperage, (KivIpmi*, uint16_t*))                                         \
  KIV_SLOT(235, getKivPowerCumulPower, (KivIpmi*, uint32_t*))                                             \
  KIV_SLOT(236, getKivPowerCumulPowTimeStamp, (KivIpmi*, uint32_t*))                                      \
  KIV_SLOT(237, getKivPowerPeakAmp, (KivIpmi*, uint16_t*))                                                \
  KIV_SLOT(238, getKivPowerPeakAmpTimeStamp, (KivIpmi*, uint32_t*))                                       \
  KIV_SLOT(239, setPowerPeakPowerClear, (KivIpmi*, uint8_t))                                              \
  KIV_SLOT(240, setKivPowerCumulPowerClear, (KivIpmi*, uint8_t))                                          \
  KIV_SLOT(241, getKivPciePowerAllocation, (KivIpmi*, uint16_t*))                                         \
  KIV_SLOT(242, setKivPciePowerAllocation, (KivIpmi*, uint16_t))                                          \
  KIV_SLOT(243, getKivPowerSupplyMaxInPower, (KivIpmi*, uint8_t supply, uint16_t*))                       \
  KIV_SLOT(244, getKivPowerSupplyMaxOpPower, (KivIpmi*, uint8_t supply, uint16_t*))                       \
  KIV_SLOT(245, getKivPowerSupplyFwVer, (KivIpmi*, uint8_t supply, char* version8))                       \
  KIV_SLOT(246, getKivPowerSupplyStatus, (KivIpmi*, uint8_t supply, uint8_t*))                            \
  KIV_SLOT(247, getKivPowerSupplyCurrDraw, (KivIpmi*, uint8_t supply, uint16_t*))                         \
  KIV_SLOT(248, getKivPowerSupplyType, (KivIpmi*, uint8_t supply, uint16_t*))                             \
  KIV_SLOT(249, getKivTapvolSDSize, (KivIpmi*, uint32_t*, uint32_t* status))                              \
  KIV_SLOT_EMPTY(250)                                                                                     \
  KIV_SLOT(251, getKivTapvolSDAvailableSize, (KivIpmi*, uint32_t*, uint32_t* status))                     \
  KIV_SLOT(252, getKivTapvolSDHealth, (KivIpmi*, uint32_t*, uint32_t* status))                            \
  KIV_SLOT(253, getKivTapvolSDType, (KivIpmi*, uint32_t*, uint32_t* status))                              \
  KIV_SLOT(254, getKivTapvolSDEnabled, (KivIpmi*, uint32_t*, uint32_t* status))                           \
  KIV_SLOT(255, setKivTapvolSDEnable, (KivIpmi*, uint32_t* request, uint32_t* status))                    \
  KIV_SLOT_EMPTY(256)                                                                                     \
  KIV_SLOT(257, getKivTapvolSDWriteProtect, (KivIpmi*, uint32_t*, uint32_t* status))                      \
  KIV_SLOT(258, getKivTapvolSDBootPartition, (KivIpmi*, uint32_t* partition, uint8_t* label8, uint32_t* status)) \
  KIV_SLOT(259, setKivTapvolSDBootPartition,                                                              \
           (KivIpmi*, uint32_t* partition, const uint8_t* label6, uint32_t* status))                      \
  KIV_SLOT(260, getKivTapvolSDStatus, (KivIpmi*, TapvolStatusEntry*, uint32_t* status))                   \
  KIV_SLOT(261, getKivTapvolSDInitialized, (KivIpmi*, uint32_t*, uint32_t* status))                       \
  KIV_SLOT(262, getKivTapvolSDPresent, (KivIpmi*, uint32_t*, uint32_t* status))                           \
  KIV_SLOT(263, getTapvolPartitionSize, (KivIpmi*, uint8_t partition, uint32_t*, uint32_t* status))       \
  KIV_SLOT(264, getTapvolPartitionEmulationType, (KivIpmi*, uint8_t partition, uint32_t*, uint32_t* status)) \
  KIV_SLOT(265, getTapvolPartitionOSVolLabel, (KivIpmi*, uint8_t partition, char* label6, uint32_t* status)) \
  KIV_SLOT_EMPTY(266)                                                                                     \
  KIV_SLOT_EMPTY(267)                                                                                     \
  KIV_SLOT(268, getTapvolPartitionFormatType, (KivIpmi*, uint8_t partition, uint32_t*, uint32_t* status)) \
  KIV_SLOT(269, getTapvolPartitionAccessType, (KivIpmi*, uint8_t partition, uint32_t*, uint32_t* status)) \
  KIV_SLOT(270, setTapvolPartitionAccessType, (KivIpmi*, uint32_t access, uint16_t* mask, uint32_t* status)) \
  KIV_SLOT(271, getTapvolPartitionAttachState, (KivIpmi*, uint8_t partition, uint32_t*, uint32_t* status)) \
  KIV_SLOT(272, setTapvolPartitionAttach, (KivIpmi*, uint16_t mask, uint32_t* status))                    \
  KIV_SLOT(273, setTapvolPartitionDetach, (KivIpmi*, uint16_t mask, uint32_t* status))                    \
  KIV_SLOT(274, getKivTapvolPartitionStatus, (KivIpmi*, TapvolStatusEntry* entries16, uint32_t* status))  \
  KIV_SLOT(275, getKivTapvolPartitionStatusIndex,                                                         \
           (KivIpmi*, TapvolStatusEntry*, uint8_t partition, uint32_t* status))                           \
  KIV_SLOT(276, getKivTapvolPartitionIndexInfo, (KivIpmi*, uint16_t* presence, uint32_t* status))         \
  KIV_SLOT(277, TapvolPartitionCreate,                                                                    \
           (KivIpmi*, uint8_t partition, const char* label6, uint8_t emulation, uint8_t format,           \
            uint8_t access, uint32_t sizeMb, uint32_t* status))                                           \
  KIV_SLOT(278, TapvolPartitionDelete, (KivIpmi*, uint16_t mask, uint32_t* status))                       \
  KIV_SLOT(279, getKivVMediaSharingGroup, (KivIpmi*, VMediaSharingGroupRecord*))                          \
  KIV_SLOT(280, setKivVMediaSharingGroup, (KivIpmi*, uint16_t mask, VMediaSharingGroupRecord*))           \
  KIV_SLOT(281, getKivRemoteSysLogGroup, (KivIpmi*, RemoteSysLogGroupRecord*))                            \
  KIV_SLOT(282, setKivRemoteSysLogGroup, (KivIpmi*, uint16_t mask, RemoteSysLogGroupRecord*))             \
  KIV_SLOT(283, getPetIpv6AlertDest, (KivIpmi*, uint8_t destination, char* address40))                    \
  KIV_SLOT(284, setPetIpv6AlertDest, (KivIpmi*, uint8_t destination, const char* address))                \
  KIV_SLOT(285, KivSetKivPostConfigDisable, (KivIpmi*, uint16_t mask, CfgDisableRecord*))                 \
  KIV_SLOT(286, KivGetKivPostConfigDisable, (KivIpmi*, CfgDisableRecord*))                                \
  KIV_SLOT(287, KivSetKivLocalConfigDisable, (KivIpmi*, uint16_t mask, CfgDisableRecord*))                \
  KIV_SLOT(288, KivGetKivLocalConfigDisable, (KivIpmi*, CfgDisableRecord*))                               \
  KIV_SLOT_PRIVATE(289)                                                                                   \
  KIV_SLOT(290, setKivAdSrvLookUp, (KivIpmi*, uint16_t mask, AdSrvLookUpRecord*))                         \
  KIV_SLOT(291, getKivAdSrvLookUp, (KivIpmi*, AdSrvLookUpRecord*))                                        \
  KIV_SLOT(292, getKivSensorRedundancyPolicy, (KivIpmi*, uint8_t redundancy, uint8_t* policy))            \
  KIV_SLOT(293, setKivSensorRedundancyPolicy, (KivIpmi*, uint8_t redundancy, uint8_t policy))             \
  KIV_SLOT(294, getKivSensorRedundancyCap, (KivIpmi*, uint8_t redundancy, uint8_t* caps))                 \
  KIV_SLOT(295, getKivSensorRedundancyStatus, (KivIpmi*, uint8_t redundancy, uint8_t* state))             \
  KIV_SLOT(296, setKivSessionClose, (KivIpmi*, uint8_t selector, SessionCloseRecord*, uint32_t* cc))      \
  KIV_SLOT(297, getNicSelection, (KivIpmi*, uint8_t*))                                                    \
  KIV_SLOT(298, getLOMStatus, (KivIpmi*, uint8_t* selectorAndResult))                                     \
  KIV_SLOT(299, KcsPtKivCheckMw, (KivIpmi*, uint32_t* availability))                                      \
  KIV_SLOT(300, KcsPtKivProcessCmd, (KivIpmi*, const char* command, char* reply, uint32_t replyCapacity)) \
  KIV_SLOT(301, KcsPtKivTransferFile, (KivIpmi*, const uint8_t* file, uint8_t type, uint32_t length))     \
  KIV_SLOT(302, KcsPtKivReceiveFile, (KivIpmi*, uint8_t* file, uint8_t type, uint32_t capacity))          \
  KIV_SLOT(303, KcsPtSetDebug, (void))
