<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en">
<context>
    <name>AccountSettingsView</name>
    <message>
        <source>Acknowledgements</source>
        <translation type="vanished">Acknowledgments</translation>
    </message>
    <message>
        <source>Privacy policy</source>
        <translation type="vanished">Privacy Policy</translation>
    </message>
    <message>
        <source>Terms of service</source>
        <translation type="vanished">Terms of Service</translation>
    </message>
    <message>
        <source>Username: %1 </source>
        <translation type="vanished">Username: %1</translation>
    </message>
</context>
<context>
    <name>ConnectionParametersSettingsMainView</name>
    <message>
        <source>Add DNS server</source>
        <translation type="vanished">Add a DNS server</translation>
    </message>
    <message>
        <source>MTU default</source>
        <translation type="vanished">Default MTU</translation>
    </message>
</context>
<context>
    <name>DNSPopup</name>
    <message>
        <source>Add custom DNS server</source>
        <translation type="vanished">Add a custom DNS server</translation>
    </message>
    <message>
        <source>DNS server IPv4 or IPv6</source>
        <translation type="vanished">Enter an IPv4 or IPv6 DNS server</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>QARN</source>
        <translation>QARN</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>%1 %2% load</source>
        <translation>%1 %2% load</translation>
    </message>
    <message>
        <source>%1 OFFLINE</source>
        <translation>%1 OFFLINE</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Window</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Internal error: can&apos;t parse &apos;%1&apos; line</source>
        <translation>Internal error: can&apos;t parse &apos;%1&apos; line</translation>
    </message>
    <message>
        <source>No errors</source>
        <translation>No errors</translation>
    </message>
    <message>
        <source>Error unknown</source>
        <translation>Error unknown</translation>
    </message>
</context>
<context>
    <name>QarnComboBox</name>
    <message>
        <source>Choose the best server automatically</source>
        <translation type="vanished">Best server automatically</translation>
    </message>
    <message>
        <source>Choose the best server in %1</source>
        <translation type="vanished">Best server in %1</translation>
    </message>
    <message>
        <source>Choose the best entry server automatically</source>
        <translation type="vanished">Best entry server automatically</translation>
    </message>
    <message>
        <source>Choose the best exit server automatically</source>
        <translation type="vanished">Best exit server automatically</translation>
    </message>
    <message>
        <source>Choose the best entry server in %1</source>
        <translation type="vanished">Best entry server in %1</translation>
    </message>
    <message>
        <source>Choose the best exit server in %1</source>
        <translation type="vanished">Best exit server in %1</translation>
    </message>
</context>
<context>
    <name>Qarnet::AddonListModel</name>
    <message>
        <source>Updating...</source>
        <translation>Updating...</translation>
    </message>
</context>
<context>
    <name>Qarnet::Application</name>
    <message>
        <source>Enjoy your privacy! You are now browsing the internet completely anonymously.</source>
        <translation type="vanished">Enjoy your privacy! You are now browsing the internet securely.</translation>
    </message>
    <message>
        <source>Reconnected to QARN after keys regeneration!</source>
        <translation type="vanished">Reconnected to QARN after WireGuard key regeneration.</translation>
    </message>
</context>
<context>
    <name>Qarnet::DataCenterListModel</name>
    <message>
        <source>Updating...</source>
        <translation>Updating...</translation>
    </message>
    <message>
        <source>(%1 ms)</source>
        <translation>(%1 ms)</translation>
    </message>
</context>
<context>
    <name>Qarnet::NetworkApi</name>
    <message>
        <source>Sweden</source>
        <translation>Sweden</translation>
    </message>
</context>
<context>
    <name>Qarnet::Qarn::QarnProcess</name>
    <message>
        <source>Too many key generations. Key regeneration will be available in 20 minutes.</source>
        <translation>Too many key regenerations. Please wait 20 minutes until you try again.</translation>
    </message>
    <message>
        <source>You cannot have more than %1 public keys. &lt;br&gt;Check </source>
        <translation>You have reached the limit of %1 WireGuard keys. Remove the keys you no longer use, then check again. &lt;br&gt;Manage your keys on the </translation>
    </message>
    <message>
        <source>QARN keys control page</source>
        <translation>QARN keys control page</translation>
    </message>
</context>
<context>
    <name>Qarnet::Qarn::Statistic</name>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>Mbit/s</source>
        <translation>Mbit/s</translation>
    </message>
</context>
<context>
    <name>Qarnet::QmlApp</name>
    <message>
        <source>/en/faq/client/explanation-killswitch</source>
        <translation>/en/faq/client/explanation-killswitch</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-prevent-dns-leaks</source>
        <translation>/en/faq/client/explanation-prevent-dns-leaks</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-connect-to-qarn-when-client-starts</source>
        <translation>/en/faq/client/explanation-connect-to-qarn-when-client-starts</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-display-verbose-message-upon-connection</source>
        <translation>/en/faq/client/explanation-display-verbose-message-upon-connection</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-minimize-to-system-tray</source>
        <translation>/en/faq/client/explanation-minimize-to-system-tray</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-start-minimized</source>
        <translation>/en/faq/client/explanation-start-minimized</translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-tcp-443</source>
        <translation>/en/faq/client/connect-using-tcp-443</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-ipv6</source>
        <translation>/en/faq/client/explanation-ipv6</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-launch-on-startup</source>
        <translation>/en/faq/client/explanation-launch-on-startup</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-notifications</source>
        <translation>/en/faq/client/explanation-enable-notifications</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-beta-updates</source>
        <translation>/en/faq/client/explanation-receive-beta-updates</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-compression</source>
        <translation>/en/faq/client/explanation-compression</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-high-resolution-support</source>
        <translation>/en/faq/client/explanation-enable-high-resolution-support</translation>
    </message>
    <message>
        <source>/en/account/forgot</source>
        <translation>/en/account/forgot</translation>
    </message>
    <message>
        <source>/en/pricing</source>
        <translation>/en/pricing</translation>
    </message>
    <message>
        <source>/en/faq/functionality/how-do-i-disable-ipv6</source>
        <translation>/en/faq/functionality/how-do-i-disable-ipv6</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-use-strongest-encryption</source>
        <translation>/en/faq/client/explanation-use-strongest-encryption</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-use-recommended-encryption</source>
        <translation>/en/faq/client/explanation-use-recommended-encryption-suite</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-attach-logs-and-diagnostic-data</source>
        <translation>/en/faq/client/explanation-attach-logs-and-diagnostic-data</translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-wireguard</source>
        <translation>/en/faq/client/connect-using-wireguard</translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-openvpn</source>
        <translation>/en/faq/client/connect-using-openvpn</translation>
    </message>
    <message>
        <source>/en/faq/client/dark-mode</source>
        <translation>/en/faq/client/dark-mode</translation>
    </message>
    <message>
        <source>/en/faq/client/mtu</source>
        <translation>/en/faq/client/explanation-mtu</translation>
    </message>
    <message>
        <source>/en/faq/client/desktop-regenerate-every</source>
        <translation>/en/faq/client/desktop-regenerate-every</translation>
    </message>
    <message>
        <source>/en/tos</source>
        <translation>/en/tos</translation>
    </message>
    <message>
        <source>/en/privacypolicy</source>
        <translation>/en/privacypolicy</translation>
    </message>
    <message>
        <source>/en/transparency</source>
        <translation>/en/transparency</translation>
    </message>
    <message>
        <source>/acknowledgments/desktop.txt</source>
        <translation>/acknowledgments/desktop.txt</translation>
    </message>
</context>
<context>
    <name>Qarnet::TrayIcon</name>
    <message>
        <source>&amp;Disconnect</source>
        <translation>&amp;Disconnect</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Connect</translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation>&amp;Show</translation>
    </message>
    <message>
        <source>&amp;Disable killswitch</source>
        <translation>&amp;Disable killswitch</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quit</translation>
    </message>
</context>
<context>
    <name>Qarnet::UserInfo</name>
    <message>
        <source>No add-on</source>
        <translation>No add-on</translation>
    </message>
    <message>
        <source>Public IPv4</source>
        <translation>Public IPv4</translation>
    </message>
    <message>
        <source>Multihop</source>
        <translation>Multihop</translation>
    </message>
</context>
<context>
    <name>ServerSelector</name>
    <message>
        <source>Enter country name or city name...</source>
        <translation type="vanished">Search for country or region...</translation>
    </message>
    <message>
        <source>Enter country name...</source>
        <translation type="vanished">Search for country...</translation>
    </message>
</context>
<context>
    <name>SettingsBody</name>
    <message>
        <source>Activate killswitch on system boot</source>
        <translation type="vanished">Always-on killswitch</translation>
    </message>
    <message>
        <source>Enable killswitch while app is running</source>
        <translation type="vanished">Activate killswitch while connected</translation>
    </message>
</context>
<context>
    <name>SpeedText</name>
    <message>
        <source>Kb/s</source>
        <translation>Kb/s</translation>
    </message>
    <message>
        <source>Mb/s</source>
        <translation>Mb/s</translation>
    </message>
    <message>
        <source>Gb/s</source>
        <translation>Gb/s</translation>
    </message>
</context>
<context>
    <name>VpnPage</name>
    <message>
        <source>from</source>
        <translation type="vanished">via</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Clean KillSwitch and DnsChecker.</source>
        <translation>Clean KillSwitch and DnsChecker.</translation>
    </message>
    <message>
        <source>Run WebSocket server.</source>
        <translation>Run WebSocket server.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation type="vanished">Check again</translation>
    </message>
    <message>
        <source>VPN Info</source>
        <translation type="vanished">Remove keys</translation>
    </message>
</context>
</TS>
