<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sv_SE" sourcelanguage="en">
<context>
    <name>AccountSettingsView</name>
    <message>
        <source>Acknowledgements</source>
        <translation type="vanished">Erkännanden</translation>
    </message>
    <message>
        <source>Privacy policy</source>
        <translation type="vanished">Integritetspolicy</translation>
    </message>
    <message>
        <source>Terms of service</source>
        <translation type="vanished">Användarvillkor</translation>
    </message>
    <message>
        <source>Username: %1 </source>
        <translation type="vanished">Användarnamn: %1</translation>
    </message>
</context>
<context>
    <name>ConnectionParametersSettingsMainView</name>
    <message>
        <source>Add DNS server</source>
        <translation type="vanished">Lägg till en DNS-server</translation>
    </message>
    <message>
        <source>MTU default</source>
        <translation type="vanished">Standard-MTU</translation>
    </message>
</context>
<context>
    <name>DNSPopup</name>
    <message>
        <source>Add custom DNS server</source>
        <translation type="vanished">Lägg till en egen DNS-server</translation>
    </message>
    <message>
        <source>DNS server IPv4 or IPv6</source>
        <translation type="vanished">Ange en DNS-server (IPv4 eller IPv6)</translation>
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
        <translation>%1 %2% belastning</translation>
    </message>
    <message>
        <source>%1 OFFLINE</source>
        <translation>%1 FRÅNKOPPLAD</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Fönster</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimera</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Stäng</translation>
    </message>
    <message>
        <source>Internal error: can&apos;t parse &apos;%1&apos; line</source>
        <translation>Internt fel: kan inte tolka raden &apos;%1&apos;</translation>
    </message>
    <message>
        <source>No errors</source>
        <translation>Inga fel</translation>
    </message>
    <message>
        <source>Error unknown</source>
        <translation>Okänt fel</translation>
    </message>
</context>
<context>
    <name>QarnComboBox</name>
    <message>
        <source>Choose the best server automatically</source>
        <translation type="vanished">Bästa servern automatiskt</translation>
    </message>
    <message>
        <source>Choose the best server in %1</source>
        <translation type="vanished">Bästa servern i %1</translation>
    </message>
    <message>
        <source>Choose the best entry server automatically</source>
        <translation type="vanished">Bästa ingångsservern automatiskt</translation>
    </message>
    <message>
        <source>Choose the best exit server automatically</source>
        <translation type="vanished">Bästa utgångsservern automatiskt</translation>
    </message>
    <message>
        <source>Choose the best entry server in %1</source>
        <translation type="vanished">Bästa ingångsservern i %1</translation>
    </message>
    <message>
        <source>Choose the best exit server in %1</source>
        <translation type="vanished">Bästa utgångsservern i %1</translation>
    </message>
</context>
<context>
    <name>Qarnet::AddonListModel</name>
    <message>
        <source>Updating...</source>
        <translation>Uppdaterar...</translation>
    </message>
</context>
<context>
    <name>Qarnet::Application</name>
    <message>
        <source>Enjoy your privacy! You are now browsing the internet completely anonymously.</source>
        <translation type="vanished">Njut av din integritet! Du surfar nu säkert på internet.</translation>
    </message>
    <message>
        <source>Reconnected to QARN after keys regeneration!</source>
        <translation type="vanished">Återansluten till QARN efter att WireGuard-nycklarna genererats om.</translation>
    </message>
</context>
<context>
    <name>Qarnet::DataCenterListModel</name>
    <message>
        <source>Updating...</source>
        <translation>Uppdaterar...</translation>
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
        <translation>Sverige</translation>
    </message>
</context>
<context>
    <name>Qarnet::Qarn::QarnProcess</name>
    <message>
        <source>Too many key generations. Key regeneration will be available in 20 minutes.</source>
        <translation>För många nyckelgenereringar. Vänta 20 minuter innan du försöker igen.</translation>
    </message>
    <message>
        <source>You cannot have more than %1 public keys. &lt;br&gt;Check </source>
        <translation>Du har nått gränsen på %1 WireGuard-nycklar. Ta bort nycklar som du inte längre använder och kontrollera sedan igen. &lt;br&gt;Hantera dina nycklar på </translation>
    </message>
    <message>
        <source>QARN keys control page</source>
        <translation>sidan för QARN-nycklar</translation>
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
        <translation>/sv/faq/klient/forklaring-killswitch</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-prevent-dns-leaks</source>
        <translation>/sv/faq/klient/forklaring-forhindra-dns-lackor</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-connect-to-qarn-when-client-starts</source>
        <translation>/sv/faq/klient/forklaring-anslut-till-qarn-nar-klienten-startar</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-display-verbose-message-upon-connection</source>
        <translation>/sv/faq/klient/forklaring-visa-utforligt-meddelande-vid-anslutning</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-minimize-to-system-tray</source>
        <translation>/sv/faq/klient/forklaring-minimera-till-systemfaltet</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-start-minimized</source>
        <translation>/sv/faq/klient/forklaring-starta-minimerad</translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-tcp-443</source>
        <translation>/sv/faq/klient/anslut-med-tcp-443</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-ipv6</source>
        <translation>/sv/faq/klient/forklaring-ipv6</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-launch-on-startup</source>
        <translation>/sv/faq/klient/forklaring-starta-vid-systemstart</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-notifications</source>
        <translation>/sv/faq/klient/forklaring-aktivera-aviseringar</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-beta-updates</source>
        <translation>/sv/faq/klient/forklaring-ta-emot-betauppdateringar</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-compression</source>
        <translation>/sv/faq/klient/forklaring-komprimering</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-high-resolution-support</source>
        <translation>/sv/faq/klient/forklaring-aktivera-stod-for-hog-upplosning</translation>
    </message>
    <message>
        <source>/en/account/forgot</source>
        <translation>/sv/account/forgot</translation>
    </message>
    <message>
        <source>/en/pricing</source>
        <translation>/sv/pricing</translation>
    </message>
    <message>
        <source>/en/faq/functionality/how-do-i-disable-ipv6</source>
        <translation>/sv/faq/funktioner/hur-inaktiverar-jag-ipv6</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-use-strongest-encryption</source>
        <translation>/sv/faq/klient/forklaring-anvand-starkaste-krypteringen</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-use-recommended-encryption</source>
        <translation>/sv/faq/klient/forklaring-anvand-rekommenderad-krypteringssvit</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-attach-logs-and-diagnostic-data</source>
        <translation>/sv/faq/klient/forklaring-bifoga-loggar-och-diagnostikdata</translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-wireguard</source>
        <translation>/sv/faq/klient/anslut-med-wireguard</translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-openvpn</source>
        <translation>/sv/faq/klient/anslut-med-openvpn</translation>
    </message>
    <message>
        <source>/en/faq/client/dark-mode</source>
        <translation>/sv/faq/klient/morkt-lage</translation>
    </message>
    <message>
        <source>/en/faq/client/mtu</source>
        <translation>/sv/faq/klient/forklaring-mtu</translation>
    </message>
    <message>
        <source>/en/faq/client/desktop-regenerate-every</source>
        <translation>/sv/faq/klient/dator-generera-om-nycklar</translation>
    </message>
    <message>
        <source>/en/tos</source>
        <translation>/sv/tos</translation>
    </message>
    <message>
        <source>/en/privacypolicy</source>
        <translation>/sv/privacypolicy</translation>
    </message>
    <message>
        <source>/en/transparency</source>
        <translation>/sv/transparency</translation>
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
        <translation>&amp;Koppla från</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Anslut</translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation>&amp;Visa</translation>
    </message>
    <message>
        <source>&amp;Disable killswitch</source>
        <translation>&amp;Inaktivera killswitch</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Avsluta</translation>
    </message>
</context>
<context>
    <name>Qarnet::UserInfo</name>
    <message>
        <source>No add-on</source>
        <translation>Inget tillägg</translation>
    </message>
    <message>
        <source>Public IPv4</source>
        <translation>Publik IPv4</translation>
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
        <translation type="vanished">Sök efter land eller region...</translation>
    </message>
    <message>
        <source>Enter country name...</source>
        <translation type="vanished">Sök efter land...</translation>
    </message>
</context>
<context>
    <name>SettingsBody</name>
    <message>
        <source>Activate killswitch on system boot</source>
        <translation type="vanished">Killswitch alltid på</translation>
    </message>
    <message>
        <source>Enable killswitch while app is running</source>
        <translation type="vanished">Aktivera killswitch när du är ansluten</translation>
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
        <translation>Rensa killswitch och DNS-kontroll.</translation>
    </message>
    <message>
        <source>Run WebSocket server.</source>
        <translation>Kör WebSocket-servern.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation type="vanished">Kontrollera igen</translation>
    </message>
    <message>
        <source>VPN Info</source>
        <translation type="vanished">Ta bort nycklar</translation>
    </message>
</context>
</TS>
